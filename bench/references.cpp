// Walks over object references: spawning a 256-node GameObject tree by cloning it (and
// destroying the copy), and an unused-asset collection over 10,000 live scene objects
// of which nothing is unused.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/cloning/Cloning.h"
#include "Runtime/objects/collection/UnusedAssetCollection.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/EngineInitialization.h"

namespace {

void EnsureEngine()
{
    static const bool started = [] {
        ExecuteInitCallbacks();
        InitializeEngine();
        InitializeEngineGraphics();
        return true;
    }();
    (void)started;
}

bool Silent(int, const char*, va_list)
{
    return false;
}

// Node i hangs below node (i - 1) / 4.
GameObject& MakeTree(int count)
{
    std::vector<GameObject*> nodes;
    for (int i = 0; i < count; ++i) {
        GameObject* node = CreateGameObjectWithTransform("Node");
        if (i > 0)
            node->GetTransform()->SetParent(nodes[(i - 1) / 4]->GetTransform(), false);
        nodes.push_back(node);
    }
    return *nodes[0];
}

void BM_CloneTree(benchmark::State& state)
{
    EnsureEngine();
    GameObject& source = MakeTree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Object* clone = CloneObject(source);
        benchmark::DoNotOptimize(clone);
        DestroyObjectImmediate(clone);
    }
    DestroyObjectImmediate(&source);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CloneTree)->Arg(256);

void BM_CollectNothingUnused(benchmark::State& state)
{
    EnsureEngine();
    SetConsolePrintHook(&Silent);
    // Each node is a GameObject and a Transform.
    GameObject& root = MakeTree(static_cast<int>(state.range(0)) / 2);
    for (auto _ : state)
        CollectUnusedAssets(false);
    DestroyObjectImmediate(&root);
    SetConsolePrintHook(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CollectNothingUnused)->Arg(10000);

} // namespace
