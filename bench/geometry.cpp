// Throughput of the vertex transform and CPU skinning kernels, in vertices per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/foundation/geometry/VertexKernels.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"

namespace {
const int kVertexCount = 4096;
const int kBoneCount = 32;

Matrix4x4f MakeMatrix(float seed)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(seed, 1, -seed), AxisAngleToQuaternion(Normalize(Vector3f(1, seed, 2)), seed),
             Vector3f(1, 1.5f, 1));
    return m;
}

void SetVerticesPerSecond(benchmark::State& state)
{
    state.counters["vertices/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kVertexCount, benchmark::Counter::kIsRate);
}

// Arguments: layout (0 position, 1 with normal, 2 with normal and tangent), extra bytes.
void BM_TransformVertices(benchmark::State& state)
{
    const int layout = static_cast<int>(state.range(0));
    const int extra = static_cast<int>(state.range(1));
    const int stride = 12 + (layout >= 1 ? 12 : 0) + extra + (layout == 2 ? 16 : 0);
    std::vector<float> input(kVertexCount * stride / 4, 0.5f);
    std::vector<uint8_t> output(kVertexCount * stride);
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(input.data());
    const uint8_t* end = begin + kVertexCount * stride;
    const int tangentOffset = stride - 16;
    const Matrix4x4f m = MakeMatrix(0.4f);
    const TransformVerticesFunc kernel = TransformVerticesKernelTable[6 * layout + extra / 4];
    for (auto _ : state) {
        kernel(begin, end, extra > 0 ? begin + (stride - extra - (layout == 2 ? 16 : 0)) : nullptr, m, output.data(),
               stride, begin + tangentOffset);
        benchmark::ClobberMemory();
    }
    SetVerticesPerSecond(state);
}
BENCHMARK(BM_TransformVertices)->Args({0, 0})->Args({1, 0})->Args({1, 8})->Args({2, 0})->Args({2, 20});

// Arguments: bones per vertex, channels (0 position, 1 with normal, 2 with normal and tangent).
void BM_SkinVertices(benchmark::State& state)
{
    const int bones = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    const int floats = 3 + (channels >= 1 ? 3 : 0) + (channels == 2 ? 4 : 0);
    std::vector<Matrix4x4f> matrices;
    for (int i = 0; i < kBoneCount; ++i)
        matrices.push_back(MakeMatrix(0.1f * i));
    std::vector<float> input(kVertexCount * floats, 0.25f);
    std::vector<float> output(kVertexCount * floats);

    std::vector<uint32_t> one(kVertexCount);
    std::vector<KernelBoneInfluence2> two(kVertexCount);
    std::vector<KernelBoneInfluence> four(kVertexCount);
    for (int v = 0; v < kVertexCount; ++v) {
        const uint32_t b = static_cast<uint32_t>(v * 7) % kBoneCount;
        one[v] = b;
        two[v] = KernelBoneInfluence2{{0.75f, 0.25f}, {b, (b + 5) % kBoneCount}};
        four[v] = KernelBoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f},
                                      {b, (b + 3) % kBoneCount, (b + 11) % kBoneCount, (b + 17) % kBoneCount}};
    }
    const void* influences = bones == 1   ? static_cast<const void*>(one.data())
                             : bones == 2 ? static_cast<const void*>(two.data())
                                          : static_cast<const void*>(four.data());
    const SkinVerticesFunc kernel = SelectSkinVerticesKernel(bones, channels >= 1, channels == 2);
    for (auto _ : state) {
        kernel(matrices.data(), input.data(), input.data() + input.size(), influences, output.data());
        benchmark::ClobberMemory();
    }
    SetVerticesPerSecond(state);
}
BENCHMARK(BM_SkinVertices)
    ->Args({1, 0})
    ->Args({1, 2})
    ->Args({2, 1})
    ->Args({2, 2})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({4, 2});
} // namespace
