// The managed math API against the engine's math on the same work: 10,000 elements of
// vector arithmetic, normalisation, dot and cross products, quaternion products, rotated
// points, Euler rotations and TRS matrices (internal calls) and MultiplyPoint3x4. Both run
// interleaved in one benchmark (the order alternates per iteration); the counters give the
// min, median and max time of each pass and the ratio of the medians (goal: at most 1.2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Platform/tarnic/TarnicRuntime.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Scripting/VorlaEngine/math/Matrix4x4.h"

namespace {

constexpr int kCount = 10000;

struct Input
{
    float position[3];
    float velocity[3];
    float euler[3];
    float spin[4];
    float scale[3];
};

std::vector<Input> MakeInputs()
{
    std::vector<Input> inputs(kCount);
    for (int i = 0; i < kCount; ++i) {
        const float f = static_cast<float>(i);
        inputs[i] = Input{{f * 0.01f, 1.0f - f * 0.002f, 3.0f},
                          {0.5f, -0.25f + f * 1e-4f, 0.125f},
                          {f * 0.03f, 45.0f - f * 0.01f, 10.0f},
                          {0.1f, 0.7f, -0.1f, 0.7f},
                          {1.0f, 2.0f, 0.5f + f * 1e-5f}};
    }
    return inputs;
}

void ManagedPass(const std::vector<Input>& inputs, std::vector<VorlaEngine::Vector3>& out)
{
    using namespace VorlaEngine;
    for (int i = 0; i < kCount; ++i) {
        const Input& in = inputs[i];
        const Vector3 position(in.position[0], in.position[1], in.position[2]);
        const Vector3 velocity(in.velocity[0], in.velocity[1], in.velocity[2]);
        const Vector3 moved = position + velocity * 0.016f;
        const Vector3 direction = Vector3::Normalize(moved);
        const float along = Vector3::Dot(direction, velocity);
        const Vector3 side = Vector3::Cross(direction, velocity);
        const Quaternion rotation = Quaternion::Euler(Vector3(in.euler[0], in.euler[1], in.euler[2])) *
                                    Quaternion(in.spin[0], in.spin[1], in.spin[2], in.spin[3]);
        const Vector3 turned = rotation * side;
        const Matrix4x4 m = Matrix4x4::TRS(moved, rotation, Vector3(in.scale[0], in.scale[1], in.scale[2]));
        out[i] = m.MultiplyPoint3x4(turned) + side * along;
    }
}

void EnginePass(const std::vector<Input>& inputs, std::vector<Vector3f>& out)
{
    for (int i = 0; i < kCount; ++i) {
        const Input& in = inputs[i];
        const Vector3f position(in.position[0], in.position[1], in.position[2]);
        const Vector3f velocity(in.velocity[0], in.velocity[1], in.velocity[2]);
        const Vector3f moved = position + velocity * 0.016f;
        const Vector3f direction = Normalize(moved);
        const float along = Dot(direction, velocity);
        const Vector3f side = Cross(direction, velocity);
        const Quaternionf rotation =
            EulerToQuaternion(Vector3f(in.euler[0], in.euler[1], in.euler[2]) * 0.0174532924f) *
            Quaternionf(in.spin[0], in.spin[1], in.spin[2], in.spin[3]);
        const Vector3f turned = RotateVectorByQuat(rotation, side);
        Matrix4x4f m;
        m.SetTRS(moved, rotation, Vector3f(in.scale[0], in.scale[1], in.scale[2]));
        out[i] = m.MultiplyPoint3(turned) + side * along;
    }
}

template <class F> double Seconds(F&& pass)
{
    const auto start = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ManagedMathAgainstEngine(benchmark::State& state)
{
    tarnic_runtime_initialize();
    RegisterAllInternalCalls();
    const std::vector<Input> inputs = MakeInputs();
    std::vector<VorlaEngine::Vector3> managed(kCount);
    std::vector<Vector3f> engine(kCount);
    std::vector<double> managedTimes, engineTimes;
    bool managedFirst = true;
    for (auto _ : state) {
        if (managedFirst) {
            managedTimes.push_back(Seconds([&] { ManagedPass(inputs, managed); }));
            engineTimes.push_back(Seconds([&] { EnginePass(inputs, engine); }));
        } else {
            engineTimes.push_back(Seconds([&] { EnginePass(inputs, engine); }));
            managedTimes.push_back(Seconds([&] { ManagedPass(inputs, managed); }));
        }
        managedFirst = !managedFirst;
        benchmark::DoNotOptimize(managed.data());
        benchmark::DoNotOptimize(engine.data());
        benchmark::ClobberMemory();
    }
    std::sort(managedTimes.begin(), managedTimes.end());
    std::sort(engineTimes.begin(), engineTimes.end());
    auto median = [](const std::vector<double>& times) { return times[times.size() / 2]; };
    state.counters["managed_min_us"] = managedTimes.front() * 1e6;
    state.counters["managed_median_us"] = median(managedTimes) * 1e6;
    state.counters["managed_max_us"] = managedTimes.back() * 1e6;
    state.counters["engine_min_us"] = engineTimes.front() * 1e6;
    state.counters["engine_median_us"] = median(engineTimes) * 1e6;
    state.counters["engine_max_us"] = engineTimes.back() * 1e6;
    state.counters["ratio_median"] = median(managedTimes) / median(engineTimes);
    state.SetItemsProcessed(state.iterations() * kCount * 2);
}
BENCHMARK(ManagedMathAgainstEngine)->Unit(benchmark::kMicrosecond);

} // namespace
