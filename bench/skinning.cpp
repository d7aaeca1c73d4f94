// CPU skinning through the skinning job: 10,000 vertices with position, normal and tangent,
// 4 bones each, against a plain loop doing the same matrix blend and transforms (interleaved,
// ratio = job / plain loop).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/meshes/SharedMeshData.h"
#include "Runtime/meshes/skinning/SkinMesh.h"
#include "bench/Interleaved.h"

namespace {
const int kVertexCount = 10000;
const int kBoneCount = 32;
const int kStride = 40; // position, normal, tangent

Matrix4x4f MakeMatrix(float seed)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(seed, 1, -seed), AxisAngleToQuaternion(Normalize(Vector3f(1, seed, 2)), seed),
             Vector3f(1, 1.5f, 1));
    return m;
}

// The plain loop: blend the four matrices, then transform position, normal and tangent xyz;
// tangent w copied.
void PlainSkin(const Matrix4x4f* bones, const BoneInfluence* influences, const float* in, float* out, int count)
{
    for (int v = 0; v < count; ++v, in += kStride / 4, out += kStride / 4) {
        const BoneInfluence& inf = influences[v];
        float m[16] = {};
        for (int k = 0; k < 4; ++k) {
            const float* b = bones[inf.boneIndex[k]].m_Data;
            for (int e = 0; e < 16; ++e)
                m[e] += inf.weight[k] * b[e];
        }
        for (int r = 0; r < 3; ++r) {
            out[r] = m[r] * in[0] + m[r + 4] * in[1] + m[r + 8] * in[2] + m[r + 12];
            out[3 + r] = m[r] * in[3] + m[r + 4] * in[4] + m[r + 8] * in[5];
            out[6 + r] = m[r] * in[6] + m[r + 4] * in[7] + m[r + 8] * in[8];
        }
        out[9] = in[9];
    }
}

void BM_SkinMeshJobAgainstPlainLoop(benchmark::State& state)
{
    std::vector<float> source(static_cast<size_t>(kVertexCount) * kStride / 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = 0.001f * static_cast<float>(i % 997) - 0.5f;
    std::vector<BoneInfluence> influences(kVertexCount);
    for (int v = 0; v < kVertexCount; ++v) {
        BoneInfluence& inf = influences[static_cast<size_t>(v)];
        const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
        for (int k = 0; k < 4; ++k) {
            inf.weight[k] = weights[k];
            inf.boneIndex[k] = (v * 7 + k * 5) % kBoneCount;
        }
    }
    SkinMeshInfo* info = SkinMeshInfo::Allocate(kBoneCount, 0, false);
    for (int b = 0; b < kBoneCount; ++b)
        info->skinMatrices[b] = MakeMatrix(0.1f * static_cast<float>(b));
    std::vector<float> jobOut(source.size()), plainOut(source.size());
    info->bonesPerVertex = 4;
    info->influences = influences.data();
    info->source = reinterpret_cast<const uint8_t*>(source.data());
    info->sourceStride = info->destinationStride = kStride;
    info->destination = jobOut.data();
    info->hasNormals = info->hasTangents = true;
    info->normalOffset = 12;
    info->tangentOffset = 24;
    info->vertexCount = kVertexCount;

    BenchInterleaved::Run(
        state, "SkinMeshJob / plain loop, 10000 vertices, 4 bones",
        [&] {
            SkinMeshJob(info);
            benchmark::DoNotOptimize(jobOut.data());
            benchmark::ClobberMemory();
        },
        [&] {
            PlainSkin(info->skinMatrices, influences.data(), source.data(), plainOut.data(), kVertexCount);
            benchmark::DoNotOptimize(plainOut.data());
            benchmark::ClobberMemory();
        });
    state.counters["vertices"] = kVertexCount;
    SkinMeshInfo::Free(info);
}
BENCHMARK(BM_SkinMeshJobAgainstPlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace
