// Transform hot path: one frame of writing the local position of every transform of a
// 10,000-node hierarchy of depth 8 and reading back every world position, on one thread.
// The goal is a frame of at most 1 ms; "frame_ms" is the mean time of one frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"

namespace {

void EnsureSceneCore()
{
    static const bool started = [] {
        ExecuteInitCallbacks();
        RegisterEngineClasses();
        InitializeClassRegistry();
        InitializeMessageRegistry();
        CallClassInitializeCallbacks();
        FinishMessageRegistration();
        return true;
    }();
    (void)started;
}

Transform* NewTransform()
{
    GameObject* gameObject = static_cast<GameObject*>(
        CreateObjectByClassID(GameObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    gameObject->Reset();
    gameObject->SetSelfActiveFlag(true);
    Transform* transform =
        static_cast<Transform*>(CreateObjectByClassID(Transform::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    transform->Reset();
    gameObject->AppendComponent(*transform);
    return transform;
}

// One frame; kept out of line so that a profiler can single it out.
[[gnu::noinline]] float MoveAndReadBack(const std::vector<Transform*>& nodes, float phase)
{
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->SetLocalPosition(Vector3f(phase, static_cast<float>(i & 7), 1.0f));
    float sum = 0.0f;
    for (Transform* t : nodes)
        sum += t->GetPosition().x;
    return sum;
}

void BM_TransformFrame(benchmark::State& state)
{
    EnsureSceneCore();
    const int count = static_cast<int>(state.range(0));
    // Node i hangs below node (i - 1) / 4: 10,000 nodes span 8 levels.
    std::vector<Transform*> nodes;
    nodes.reserve(count);
    for (int i = 0; i < count; ++i) {
        Transform* t = NewTransform();
        if (i > 0)
            t->SetParent(nodes[(i - 1) / 4], false);
        nodes.push_back(t);
    }
    float phase = 0.0f;
    double seconds = 0.0;
    for (auto _ : state) {
        phase += 0.01f;
        const auto start = std::chrono::steady_clock::now();
        float sum = MoveAndReadBack(nodes, phase);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["frame_ms"] = seconds * 1e3 / static_cast<double>(state.iterations());
    state.SetLabel("goal: frame_ms <= 1");
    for (size_t i = nodes.size(); i-- > 0;) {
        GameObject* gameObject = nodes[i]->GetGameObjectPtr();
        gameObject->UnlinkFromActiveList();
        DeleteObject(nodes[i]);
        DeleteObject(gameObject);
    }
}
BENCHMARK(BM_TransformFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
