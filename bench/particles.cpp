// Billboard geometry of the particle renderer: 10,000 view-aligned particles written by the
// geometry job's vertex writer, against a flat loop writing the same 40,000 vertices
// (corner offsets computed once, then position, normal, colour, coordinates per vertex),
// interleaved (ratio = writer / flat loop; the goal is at most 1.5).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/rendering/ParticleGeometry.h"
#include "bench/Interleaved.h"

namespace {

const int kParticles = 10000;

struct FlatVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv[2];
    float tangent[4];
};
static_assert(sizeof(FlatVertex) == 52, "the billboard vertex");

void FlatLoop(const ParticleArrays& p, const ColorRGBA32* colors, const float* sizes, FlatVertex* out)
{
    const Vector3f right(1, 0, 0), up(0, 1, 0), facing(0, 0, -1);
    const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
    const float sx[4] = {-1, 1, 1, -1}, sy[4] = {1, 1, -1, -1};
    for (int i = 0; i < kParticles; ++i) {
        const Vector3f c(p.position[0][i], p.position[1][i], p.position[2][i]);
        const float h = sizes[i] * 0.5f;
        for (int k = 0; k < 4; ++k, ++out) {
            out->position = c + right * (sx[k] * h) + up * (sy[k] * h);
            out->normal = facing;
            out->color = colors[i];
            out->uv[0] = out->tangent[0] = u[k];
            out->uv[1] = out->tangent[1] = v[k];
            out->tangent[2] = 0.0f;
            out->tangent[3] = 0.0f;
        }
    }
}

void BM_BillboardWriterAgainstFlatLoop(benchmark::State& state)
{
    ParticleArrays* arrays = ParticleArrays::Create();
    arrays->Resize(kParticles);
    for (int i = 0; i < kParticles; ++i) {
        arrays->position[0][i] = 0.01f * static_cast<float>(i % 100);
        arrays->position[1][i] = 0.01f * static_cast<float>(i / 100);
        arrays->position[2][i] = 5.0f;
        arrays->velocity[0][i] = arrays->velocity[1][i] = arrays->velocity[2][i] = 0.0f;
        arrays->rotation[2][i] = 0.0f;
        arrays->size[0][i] = 0.1f;
        arrays->color[i] = ColorRGBA32(255, 128, 0, 255);
    }
    ParticleGeometryJobData job;
    job.particles = arrays;
    job.particleCount = kParticles;
    job.arrays.Allocate(kParticles, false, false);
    job.settings.depthRow = Vector4f(0, 0, -1, 0);
    ComputeParticleSizeLimits(job.settings, job.renderer, true, 20.0f, 100.0f);
    PrepareParticleSnapshot(job);
    std::vector<uint8_t> written(static_cast<size_t>(kParticles) * 4 * kParticleBillboardStride);
    std::vector<FlatVertex> flat(static_cast<size_t>(kParticles) * 4);

    BenchInterleaved::Run(
        state, "GenerateParticleVertices / flat loop, 10000 view billboards",
        [&] {
            GenerateParticleVertices(written.data(), job);
            benchmark::DoNotOptimize(written.data());
            benchmark::ClobberMemory();
        },
        [&] {
            FlatLoop(*arrays, job.arrays.colors, job.arrays.sizeX, flat.data());
            benchmark::DoNotOptimize(flat.data());
            benchmark::ClobberMemory();
        });
    state.counters["particles"] = kParticles;
    job.arrays.Free();
    arrays->Release();
}
BENCHMARK(BM_BillboardWriterAgainstFlatLoop)->Unit(benchmark::kMicrosecond);

} // namespace
