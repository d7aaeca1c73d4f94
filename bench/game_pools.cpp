// The game's hottest loop: an object pool's TickAll over N active actors (the prebound
// removal walk, each actor's Tick with its enabled test, state test and age, then its
// OnUpdate) against a flat loop calling the same OnUpdate over an array of the same actors
// through the base class. The actors keep their own caches (no transform sync), as bullets
// do. Both run interleaved per iteration. Goal: at most 2x at 2,000 actors.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Game/framework/actors/ObjectPool.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicMetadata.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingBridge.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "bench/Interleaved.h"

namespace BenchPools {

// A bullet: moves its cached local position by its velocity and lives while inside a box.
class Bullet final : public Game::Actor
{
    TARNIC_CLASS(Bullet, Game::Actor)

    void OnInit() override
    {
        m_UseWorldPosition = false;
        m_SyncFromTransform = false;
    }
    void OnRelease() override {}
    void OnActivate(int32_t order) override
    {
        m_VelocityX = 0.001f * static_cast<float>(order % 7);
        m_VelocityY = 0.002f;
    }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float dt) override
    {
        m_LocalPosition.x += m_VelocityX * dt;
        m_LocalPosition.y += m_VelocityY * dt;
        m_Position = m_LocalPosition;
        return m_LocalPosition.y < 1e9f && m_LocalPosition.x > -1e9f;
    }

    float m_VelocityX;
    float m_VelocityY;
};

} // namespace BenchPools

TARNIC_DEFINE_CLASS(BenchPools::Bullet, "BenchPools", "Bullet", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, BenchPools::Bullet, OnInit);
    TARNIC_VIRTUAL_METHOD(b, BenchPools::Bullet, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, BenchPools::Bullet, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, BenchPools::Bullet, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, BenchPools::Bullet, OnUpdate);
})

namespace {

using BenchPools::Bullet;

bool Setup()
{
    static const bool done = [] {
        ExecuteInitCallbacks();
        InitializeEngine();
        // The managed domain from a metadata file written for this program.
        namespace fs = std::filesystem;
        const fs::path data = fs::temp_directory_path() / ("vorla-bench-pools-" + std::to_string(getpid()));
        fs::create_directories(data / "Managed" / "Metadata");
        std::string error;
        const bool written =
            tarnic_metadata_write_file((data / "Managed" / "Metadata" / "global-metadata.dat").c_str(), &error);
        const bool started = written && ManagedRuntimeInitDomain(data.c_str(), &RegisterAllInternalCalls);
        fs::remove_all(data);
        if (!started)
            return false;
        InstallScriptingBridge();
        auto* manager = static_cast<ScriptAssemblyManager*>(
            CreateObjectByClassID(ScriptAssemblyManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kScriptAssemblyManager, manager);
        manager->AwakeAfterLoad(0);
        return true;
    }();
    return done;
}

// Opaque to the optimiser: the flat loop cannot know which OnUpdate it calls.
__attribute__((noinline)) void FlatUpdate(Game::Actor* const* actors, int count, float dt)
{
    for (int i = 0; i < count; ++i)
        benchmark::DoNotOptimize(actors[i]->OnUpdate(i, dt));
}

void TickAllAgainstAFlatUpdateLoop(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("the managed domain did not start");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    // The prefab and a definition of one row holding every bullet.
    GameObject* prefab = CreateGameObjectWithTransform("Bullet");
    AddComponent(*prefab, 114, Bullet::StaticClass(), nullptr);
    Ref<Game::DataAsset> definition = static_cast<Game::DataAsset*>(
        CreateManagedAssetFromType(ManagedClassGetSystemType(Game::DataAsset::StaticClass()), false));
    definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(1);
    definition->m_Entries[0] =
        TarnicNew<Game::DataAsset::Entry>(nullptr, static_cast<VorlaEngine::Object*>(GetManagedWrapper(prefab)), count);
    Ref<Game::ObjectPool<Bullet>> pool = TarnicNew<Game::ObjectPool<Bullet>>();
    pool->Create(1, definition);
    pool->Prewarm(count);
    std::vector<Game::Actor*, TarnicScannedAllocator<Game::Actor*>> flat;
    for (int i = 0; i < count; ++i) {
        Ref<Bullet> bullet;
        if (!pool->Spawn(0, bullet, 0, 0, 0)) {
            state.SkipWithError("the pool gave fewer bullets than asked");
            return;
        }
        flat.push_back(bullet.Get());
    }
    const float dt = 1.0f / 60.0f;
    BenchInterleaved::Run(
        state, "pool TickAll vs flat OnUpdate loop x" + std::to_string(count),
        [&] {
            pool->MarkTick();
            pool->TickAll(dt);
        },
        [&] { FlatUpdate(flat.data(), count, dt); });
    state.SetItemsProcessed(state.iterations() * count * 2);
    if (pool->GetActiveCount() != count)
        state.SkipWithError("bullets left the pool during the run");
    pool->Destroy();
    DestroyObjectImmediate(prefab);
    if (::Object* asset = static_cast<::Object*>(ManagedObjectGetNativePtr(definition.Get())))
        DestroyObjectImmediate(asset);
    flat.clear();
}
BENCHMARK(TickAllAgainstAFlatUpdateLoop)->Arg(200)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
