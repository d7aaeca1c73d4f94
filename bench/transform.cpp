// Transform hot path: one frame of writing the local position of every transform of a
// 10,000-node hierarchy of depth 8 and reading back every world position, on one thread.
// The goal is a frame of at most 1 ms; "frame_ms" is the mean time of one frame.
//
// TransformsAgainstFlatLoop/N: the same frame over N transforms (10,000 and 100,000)
// against a flat loop of the same math over plain arrays in the same node order: each
// node's local position written, then each world position computed by the walk up the
// parents (p = P + R(Q)(S * p), the quaternion rotation written out), interleaved per
// iteration. The ratio is the engine's time over the loop's (goal: at most 2 at 100,000).
//
// TransformsAgainstTopDownPass/N: the same frame (N = 100, 1,000, 10,000 and 100,000, the
// growth series) against the flat loop's write pass followed by a top-down O(N) pass over the
// same hierarchy: each node's world rotation-and-scale matrix and world position made once
// from its parent's (parents come before their children in node order), so every node costs
// one step however deep it lies. The ratio is the engine's time over that pass's (goal: at
// most 3 at 100,000). Each side is timed by the CPU time of the thread (the frame runs on
// one thread; on a shared machine the wall clock also counts the time the thread waits for
// its core). The sums of both sides' positions must agree, or the run fails.
//
// TransformPassesAgainstFlatLoop/N/pass: the frame's write pass (0) or read pass (1) alone
// against the same pass of the flat loop, to tell where the frame's time goes (goal of the
// write pass: at most 3 at 100,000). Pass 2 reads only each transform's tree and node, which
// every write through a Transform has to, against the flat write: the least a write pass
// through the transforms can cost next to the flat loop's on this machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"
#include "bench/Interleaved.h"

namespace {

void EnsureSceneCore()
{
    static const bool started = [] {
        // The player's own start-up: objects come from the memory manager's allocators, as
        // in the game, not from the fallback heap (transforms from their chunks, which take
        // their blocks from the game-object allocator).
        ExecuteInitCallbacks();
        InitializeMemory();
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

// A frame's write pass, its read pass and the whole frame; each kept out of line so that a
// profiler can single it out.
[[gnu::noinline]] void Move(const std::vector<Transform*>& nodes, float phase)
{
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->SetLocalPosition(Vector3f(phase, static_cast<float>(i & 7), 1.0f));
}

[[gnu::noinline]] int32_t ReadNodes(const std::vector<Transform*>& nodes)
{
    int32_t sum = 0;
    for (Transform* t : nodes)
        sum += t->nodeIndex + (t->hierarchy != nullptr ? 1 : 0);
    return sum;
}

[[gnu::noinline]] float ReadBack(const std::vector<Transform*>& nodes)
{
    float sum = 0.0f;
    for (Transform* t : nodes)
        sum += t->GetPosition().x;
    return sum;
}

[[gnu::noinline]] float MoveAndReadBack(const std::vector<Transform*>& nodes, float phase)
{
    Move(nodes, phase);
    return ReadBack(nodes);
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

// The flat loop's nodes: local values and the parent index, nothing else.
struct FlatNode
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// R(q) v by the rotation-matrix formula, as the engine's walk computes it.
inline Vector3f FlatRotate(const Quaternionf& q, const Vector3f& v)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

[[gnu::noipa]] void FlatMove(std::vector<FlatNode>& nodes, float phase)
{
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].position = Vector3f(phase, static_cast<float>(i & 7), 1.0f);
}

[[gnu::noipa]] float FlatReadBack(const std::vector<FlatNode>& nodes, const std::vector<int32_t>& parents)
{
    float sum = 0.0f;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Vector3f p = nodes[i].position;
        for (int32_t k = parents[i]; k != -1; k = parents[k]) {
            const FlatNode& node = nodes[k];
            p = node.position +
                FlatRotate(node.rotation, Vector3f(node.scale.x * p.x, node.scale.y * p.y, node.scale.z * p.z));
        }
        sum += p.x;
    }
    return sum;
}

[[gnu::noipa]] float FlatMoveAndReadBack(std::vector<FlatNode>& nodes, const std::vector<int32_t>& parents, float phase)
{
    FlatMove(nodes, phase);
    return FlatReadBack(nodes, parents);
}

// A node's world values in the top-down pass: the columns of R * diag(S) of every node on
// the way down, multiplied, and the world position.
struct TopDownWorld
{
    float m[3][3]; // m[column][row]
    Vector3f position;
};

[[gnu::noipa]] float TopDownReadBack(const std::vector<FlatNode>& nodes, const std::vector<int32_t>& parents,
                                     std::vector<TopDownWorld>& world)
{
    float sum = 0.0f;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const FlatNode& node = nodes[i];
        // The local matrix: R(Q) by the rotation-matrix formula, each column times its scale.
        const Quaternionf& q = node.rotation;
        const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
        const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        const float local[3][3] = {
            {(1.0f - (yy + zz)) * node.scale.x, (xy + wz) * node.scale.x, (xz - wy) * node.scale.x},
            {(xy - wz) * node.scale.y, (1.0f - (xx + zz)) * node.scale.y, (yz + wx) * node.scale.y},
            {(xz + wy) * node.scale.z, (yz - wx) * node.scale.z, (1.0f - (xx + yy)) * node.scale.z}};
        TopDownWorld& out = world[i];
        const int32_t parent = parents[i];
        if (parent < 0) {
            std::memcpy(out.m, local, sizeof(local));
            out.position = node.position;
        } else {
            const TopDownWorld& up = world[static_cast<size_t>(parent)];
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    out.m[c][r] = up.m[0][r] * local[c][0] + up.m[1][r] * local[c][1] + up.m[2][r] * local[c][2];
            const Vector3f& p = node.position;
            out.position = Vector3f(up.position.x + up.m[0][0] * p.x + up.m[1][0] * p.y + up.m[2][0] * p.z,
                                    up.position.y + up.m[0][1] * p.x + up.m[1][1] * p.y + up.m[2][1] * p.z,
                                    up.position.z + up.m[0][2] * p.x + up.m[1][2] * p.y + up.m[2][2] * p.z);
        }
        sum += out.position.x;
    }
    return sum;
}

// The engine's transforms (node i below node (i - 1) / 4) and the flat loop's copy of them.
struct TwoHierarchies
{
    std::vector<Transform*> nodes;
    std::vector<FlatNode> flat;
    std::vector<int32_t> parents;

    explicit TwoHierarchies(int count) : flat(count), parents(count)
    {
        EnsureSceneCore();
        nodes.reserve(count);
        for (int i = 0; i < count; ++i) {
            Transform* t = NewTransform();
            parents[i] = i > 0 ? (i - 1) / 4 : -1;
            if (i > 0)
                t->SetParent(nodes[parents[i]], false);
            nodes.push_back(t);
            flat[i] =
                FlatNode{Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f)};
        }
    }

    ~TwoHierarchies()
    {
        for (size_t i = nodes.size(); i-- > 0;) {
            GameObject* gameObject = nodes[i]->GetGameObjectPtr();
            gameObject->UnlinkFromActiveList();
            DeleteObject(nodes[i]);
            DeleteObject(gameObject);
        }
    }
};

void TransformsAgainstFlatLoop(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TwoHierarchies both(count);
    float phase = 0.0f, sums = 0.0f;
    BenchInterleaved::Run(
        state, "transforms moved and read vs a flat loop, nodes " + std::to_string(count),
        [&] { sums += MoveAndReadBack(both.nodes, phase += 0.01f); },
        [&] { sums += FlatMoveAndReadBack(both.flat, both.parents, phase += 0.01f); });
    benchmark::DoNotOptimize(sums);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(TransformsAgainstFlatLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void TransformsAgainstTopDownPass(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TwoHierarchies both(count);
    std::vector<TopDownWorld> world(static_cast<size_t>(count));
    float phase = 0.0f, engineSum = 0.0f, topDownSum = 0.0f;
    BenchInterleaved::Run(
        state, "transforms moved and read vs a top-down pass, nodes " + std::to_string(count),
        [&] { engineSum = MoveAndReadBack(both.nodes, phase); },
        [&] {
            FlatMove(both.flat, phase);
            topDownSum = TopDownReadBack(both.flat, both.parents, world);
        },
        [&] { phase += 0.01f; }, BenchInterleaved::Clock::kThreadCpu);
    benchmark::DoNotOptimize(engineSum);
    benchmark::DoNotOptimize(topDownSum);
    // Both sides make the same positions: for one more frame of the same phase, their sums
    // agree but for rounding.
    phase += 0.5f;
    const float engineCheck = MoveAndReadBack(both.nodes, phase);
    FlatMove(both.flat, phase);
    const float topDownCheck = TopDownReadBack(both.flat, both.parents, world);
    if (std::fabs(engineCheck - topDownCheck) > 1e-4f * (1.0f + std::fabs(topDownCheck)))
        state.SkipWithError("the engine's positions differ from the top-down pass's");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(TransformsAgainstTopDownPass)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);

// The same frame taken apart: the write pass against the flat loop's write pass (range 1 = 0)
// and the read pass against the flat loop's read pass (range 1 = 1), each pair interleaved;
// after each timed pass the other pass of both sides runs untimed, so that every timed pass
// finds values that changed and caches that the other pass went through.
void TransformPassesAgainstFlatLoop(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int64_t pass = state.range(1);
    TwoHierarchies both(count);
    float phase = 0.0f, sums = 0.0f;
    if (pass == 2) {
        int32_t read = 0;
        BenchInterleaved::Run(
            state, "transform nodes read alone vs the flat loop's write pass, nodes " + std::to_string(count),
            [&] { read += ReadNodes(both.nodes); }, [&] { FlatMove(both.flat, phase += 0.01f); },
            [&] {
                sums += ReadBack(both.nodes);
                sums += FlatReadBack(both.flat, both.parents);
            });
        benchmark::DoNotOptimize(read);
    } else if (pass == 1) {
        BenchInterleaved::Run(
            state, "transform read pass vs the flat loop's, nodes " + std::to_string(count),
            [&] { sums += ReadBack(both.nodes); }, [&] { sums += FlatReadBack(both.flat, both.parents); },
            [&] {
                phase += 0.01f;
                Move(both.nodes, phase);
                FlatMove(both.flat, phase);
            });
    } else {
        BenchInterleaved::Run(
            state, "transform write pass vs the flat loop's, nodes " + std::to_string(count),
            [&] { Move(both.nodes, phase += 0.01f); }, [&] { FlatMove(both.flat, phase += 0.01f); },
            [&] {
                sums += ReadBack(both.nodes);
                sums += FlatReadBack(both.flat, both.parents);
            });
    }
    benchmark::DoNotOptimize(sums);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(TransformPassesAgainstFlatLoop)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Unit(benchmark::kMicrosecond);

} // namespace
