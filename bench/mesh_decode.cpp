// Decoding a compressed 10,000-vertex mesh (level 1: positions, normals, one uv channel,
// triangles) against a plain loop that unpacks the same bit vectors into the same floats.
// Both run in every iteration, one after the other, so that they share the machine's
// state; the counters give min / median / max of each in microseconds and the ratio of
// the medians (goal: at most 1.3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/meshes/CompressedMesh.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/player/EngineInitialization.h"

namespace {

const uint32_t kVertexCount = 10000;

Mesh* NewMesh()
{
    return static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
}

// A deterministic grid-like mesh of kVertexCount vertices.
CompressedMesh MakeCompressedMesh()
{
    Mesh* mesh = NewMesh();
    std::vector<Vector3f> positions(kVertexCount), normals(kVertexCount);
    std::vector<float> uv(2 * kVertexCount);
    for (uint32_t v = 0; v < kVertexCount; ++v) {
        const float x = static_cast<float>(v % 100), z = static_cast<float>(v / 100);
        positions[v] = Vector3f(x, std::sin(x * 0.1f) * std::cos(z * 0.1f), z);
        const Vector3f n(std::sin(x * 0.05f), 1.0f, std::cos(z * 0.05f));
        normals[v] = n / Magnitude(n);
        uv[2 * v] = x / 99.0f;
        uv[2 * v + 1] = z / 99.0f;
    }
    mesh->SetVertices(positions.data(), kVertexCount);
    mesh->SetNormals(normals.data(), kVertexCount);
    mesh->SetUVs(0, uv.data(), 2, kVertexCount);
    std::vector<uint16_t> indices;
    for (uint32_t z = 0; z + 1 < 100; ++z) {
        for (uint32_t x = 0; x + 1 < 100; ++x) {
            const uint16_t a = static_cast<uint16_t>(z * 100 + x);
            for (uint16_t i :
                 {a, static_cast<uint16_t>(a + 100), static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 1),
                  static_cast<uint16_t>(a + 100), static_cast<uint16_t>(a + 101)})
                indices.push_back(i);
        }
    }
    mesh->SetTriangles(indices.data(), static_cast<uint32_t>(indices.size()), 0, 0, Mesh::kIndices16Bit);
    CompressedMesh compressed;
    compressed.Compress(*mesh, GetMeshCompressionSettings(1));
    DestroySingleObject(mesh);
    return compressed;
}

// The plain loop: every value of a float vector into a flat float array.
void PlainUnpack(const PackedFloatVector& vector, float* out)
{
    const double scale =
        vector.m_BitSize == 0 ? vector.m_Range : vector.m_Range / static_cast<double>((1ull << vector.m_BitSize) - 1);
    const double start = vector.m_Start;
    uint64_t bit = 0;
    for (uint32_t i = 0; i < vector.m_NumItems; ++i, bit += vector.m_BitSize)
        out[i] = static_cast<float>(
            ReadPackedBits(vector.m_Data.data(), vector.m_Data.size(), bit, vector.m_BitSize) * scale + start);
}

void PlainUnpack(const PackedIntVector& vector, uint16_t* out)
{
    uint64_t bit = 0;
    for (uint32_t i = 0; i < vector.m_NumItems; ++i, bit += vector.m_BitSize)
        out[i] =
            static_cast<uint16_t>(ReadPackedBits(vector.m_Data.data(), vector.m_Data.size(), bit, vector.m_BitSize));
}

struct Samples
{
    std::vector<double> micros;
    void Add(std::chrono::steady_clock::duration d)
    {
        micros.push_back(std::chrono::duration<double, std::micro>(d).count());
    }
    double Quantile(double q)
    {
        std::sort(micros.begin(), micros.end());
        return micros[static_cast<size_t>(q * static_cast<double>(micros.size() - 1))];
    }
};

void BM_DecodeCompressedMeshAgainstPlainUnpack(benchmark::State& state)
{
    static const bool initialised = [] {
        ExecuteInitCallbacks();
        InitializeEngine();
        return true;
    }();
    (void)initialised;
    const CompressedMesh compressed = MakeCompressedMesh();
    Mesh* mesh = NewMesh();
    std::vector<float> positions(compressed.m_Vertices.m_NumItems), normals(compressed.m_Normals.m_NumItems),
        uv(compressed.m_UV.m_NumItems);
    std::vector<uint16_t> signs(compressed.m_NormalSigns.m_NumItems), indices(compressed.m_Triangles.m_NumItems);
    Samples decode, plain;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // From an empty mesh each time, as a load does.
        mesh->Clear(false);
        compressed.Decompress(*mesh);
        benchmark::DoNotOptimize(mesh->GetVertexData().GetDataPtr());
        const auto t1 = std::chrono::steady_clock::now();
        PlainUnpack(compressed.m_Vertices, positions.data());
        PlainUnpack(compressed.m_UV, uv.data());
        PlainUnpack(compressed.m_Normals, normals.data());
        PlainUnpack(compressed.m_NormalSigns, signs.data());
        PlainUnpack(compressed.m_Triangles, indices.data());
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        decode.Add(t1 - t0);
        plain.Add(t2 - t1);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["decode_min_us"] = decode.Quantile(0);
    state.counters["decode_median_us"] = decode.Quantile(0.5);
    state.counters["decode_max_us"] = decode.Quantile(1);
    state.counters["plain_min_us"] = plain.Quantile(0);
    state.counters["plain_median_us"] = plain.Quantile(0.5);
    state.counters["plain_max_us"] = plain.Quantile(1);
    state.counters["median_ratio"] = decode.Quantile(0.5) / plain.Quantile(0.5);
    DestroySingleObject(mesh);
}
BENCHMARK(BM_DecodeCompressedMeshAgainstPlainUnpack)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
