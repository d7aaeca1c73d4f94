// Speed of the math value types' hot operations: matrix products, quaternion Slerp and
// animation curve evaluation (sequential times hit the segment cache; scattered times
// take the neighbour test or the binary search).
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/foundation/math/AnimationCurve.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"

namespace {
Matrix4x4f MakeMatrix(float seed)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(seed, 2.0f, -seed), EulerToQuaternion(Vector3f(seed * 0.1f, 0.7f, -0.3f)),
             Vector3f(1.0f, 2.0f, 0.5f));
    return m;
}

AnimationCurve MakeCurve(int keys)
{
    std::vector<Keyframe> frames;
    for (int i = 0; i < keys; ++i) {
        Keyframe k(i * 0.25f, (i % 3) * 0.5f);
        k.inSlope = k.outSlope = (i % 2) ? 1.0f : -0.5f;
        frames.push_back(k);
    }
    AnimationCurve curve;
    curve.Assign(frames.data(), frames.data() + frames.size());
    curve.SetPostInfinity(kCurveWrapRepeat);
    return curve;
}
} // namespace

static void BM_MatrixMultiply(benchmark::State& state)
{
    const Matrix4x4f a = MakeMatrix(1.0f);
    Matrix4x4f b = MakeMatrix(2.0f);
    for (auto _ : state) {
        Matrix4x4f out;
        MultiplyMatrices4x4(a, b, out);
        benchmark::DoNotOptimize(out);
        b.m_Data[0] += 1e-7f;
    }
}
BENCHMARK(BM_MatrixMultiply);

static void BM_MatrixMultiplyAffine(benchmark::State& state)
{
    const Matrix4x4f a = MakeMatrix(1.0f);
    Matrix4x4f b = MakeMatrix(2.0f);
    for (auto _ : state) {
        Matrix4x4f out;
        MultiplyAffine(a, b, out);
        benchmark::DoNotOptimize(out);
        b.m_Data[0] += 1e-7f;
    }
}
BENCHMARK(BM_MatrixMultiplyAffine);

static void BM_MatrixInvert(benchmark::State& state)
{
    const Matrix4x4f a = MakeMatrix(1.0f);
    for (auto _ : state) {
        Matrix4x4f out;
        benchmark::DoNotOptimize(a.Invert(out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MatrixInvert);

static void BM_QuaternionSlerp(benchmark::State& state)
{
    const Quaternionf a = EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f));
    const Quaternionf b = EulerToQuaternion(Vector3f(1.1f, -0.9f, 2.0f));
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Quaternionf::Slerp(a, b, t));
        t = t < 1.0f ? t + 0.001f : 0.0f;
    }
}
BENCHMARK(BM_QuaternionSlerp);

static void BM_CurveEvaluateSequential(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve(static_cast<int>(state.range(0)));
    const float end = curve.GetTimeRange().second;
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t += 0.001f;
        if (t > end)
            t = 0.0f;
    }
}
BENCHMARK(BM_CurveEvaluateSequential)->Arg(4)->Arg(64);

static void BM_CurveEvaluateScattered(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve(static_cast<int>(state.range(0)));
    const float span = curve.GetTimeRange().second * 1.5f;
    uint32_t seed = 1;
    for (auto _ : state) {
        seed = seed * 1664525u + 1013904223u;
        benchmark::DoNotOptimize(curve.Evaluate((seed >> 8) * (span / 16777216.0f)));
    }
}
BENCHMARK(BM_CurveEvaluateScattered)->Arg(4)->Arg(64);
