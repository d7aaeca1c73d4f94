// Feeds arbitrary bytes to the stream, byte-swapped and checked readers of the stored
// ParticleSystemRenderer, runs its consistency step, then writes the billboard geometry of a
// few particles with the loaded settings under a perspective and an orthographic view.
// Input layout: byte 0 picks the reader (low two bits: 0 stream, 1 swapped, 2 checked), the
// rest is the stored renderer.
#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/fuzz/ParticleFuzzReaders.h"
#include "Runtime/particles/rendering/ParticleGeometry.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Runtime/player/EngineInitialization.h"

namespace {

const uint64_t kParticles = 5;

// The stored form's type tree, from a renderer of its own.
void ReadChecked(ParticleSystemRenderer& renderer, const dynamic_array<uint8_t>& data)
{
    ParticleSystemRenderer describe(kMemLabelBaseObject, kCreateUnregistered);
    TypeTree tree(kMemLabelTempAlloc);
    TypeTreeGenerator generator(0, tree, &describe, sizeof(describe));
    describe.Transfer(generator);
    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    transfer.Setup(0, kMemLabelTempAlloc, 0, static_cast<int64_t>(data.size()), tree.Root())
        .InitRead(source, 0, data.size());
    renderer.Transfer(transfer);
    transfer.GetCacheReader().EndRead();
}

bool Finite(float value)
{
    return std::isfinite(value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    InitializeEngine();
    FinishMessageRegistration();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    data.AssignRange(bytes + 1, bytes + size);
    const int reader = bytes[0] & 3;
    ParticleSystemRenderer renderer(kMemLabelBaseObject, kCreateUnregistered);
    renderer.Reset();
    if (reader == 0)
        FuzzStreamRead<StreamReadTransfer>(renderer, data);
    else if (reader == 1)
        FuzzStreamRead<SwappedStreamReadTransfer>(renderer, data);
    else
        ReadChecked(renderer, data);
    renderer.CheckConsistency();
    const ParticleRendererSettings& s = renderer.GetSettings();
    if (Finite(s.m_MinParticleSize) && Finite(s.m_MaxParticleSize))
        FuzzRequire(s.m_MinParticleSize >= 0.0f && s.m_MaxParticleSize >= s.m_MinParticleSize);
    if (Finite(s.m_NormalDirection))
        FuzzRequire(s.m_NormalDirection >= 0.0f && s.m_NormalDirection <= 1.0f);

    ParticleArrays* particles = ParticleArrays::Create();
    particles->Resize(kParticles);
    for (uint64_t i = 0; i < kParticles; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            particles->position[axis][i] = axis == 2 ? -5.0f - static_cast<float>(i) : 0.5f * static_cast<float>(i);
            particles->velocity[axis][i] = axis == 1 ? static_cast<float>(i) : 0.0f;
            particles->animatedVelocity[axis][i] = 0.0f;
        }
        particles->rotation[2][i] = 0.3f * static_cast<float>(i);
        particles->size[0][i] = 0.5f + static_cast<float>(i);
        particles->color[i] = ColorRGBA32(255, 255, 255, 255);
    }
    std::vector<uint8_t> vertices(kParticles * 4 * kParticleBillboardStride);
    for (int orthographic = 0; orthographic < 2; ++orthographic) {
        ParticleGeometryJobData job;
        job.particles = particles;
        job.particleCount = kParticles;
        job.renderer = s;
        job.arrays.Allocate(kParticles, false, false);
        job.settings.depthRow = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
        ComputeParticleSizeLimits(job.settings, s, orthographic != 0, 20.0f, 100.0f);
        PrepareParticleSnapshot(job);
        GenerateParticleVertices(vertices.data(), job);
        job.arrays.Free();
    }
    particles->Release();
    return 0;
}
