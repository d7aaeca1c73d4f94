// Sprite parts of the effect pool fading out: the pool's TickAll over 300 active SpritePart
// actors (the removal walk, each Tick, the part's fade easing, colour and sorting-order
// writes) against a flat loop doing the same easing and writes over their renderers. Both
// run interleaved per iteration. Goal: at most 1.5x.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/SpriteActors.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicMetadata.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/meshes/SpriteRenderer.h"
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
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "bench/Interleaved.h"

namespace {

using Game::InGame::SpritePart;

bool Setup()
{
    static const bool done = [] {
        ExecuteInitCallbacks();
        InitializeEngine();
        // The managed domain from a metadata file written for this program.
        namespace fs = std::filesystem;
        const fs::path data = fs::temp_directory_path() / ("vorla-bench-sprites-" + std::to_string(getpid()));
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

struct FlatPart
{
    VorlaEngine::SpriteRenderer* renderer;
    float age;
};

__attribute__((noinline)) void FlatFade(FlatPart* parts, int count, float dt, VorlaEngine::Color from,
                                        VorlaEngine::Color to, float duration)
{
    for (int i = 0; i < count; ++i) {
        FlatPart& p = parts[i];
        p.age += dt;
        if (p.age >= duration)
            continue;
        p.renderer->set_color(Game::Easing::EvaluateColor(2, from, to, p.age / duration));
        p.renderer->set_sortingOrder(i);
    }
}

void FadingSpritePartsAgainstAFlatFadeLoop(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("the managed domain did not start");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    GameObject* prefab = CreateGameObjectWithTransform("SpritePart");
    AddComponent(*prefab, ::SpriteRenderer::kClassID, nullptr, nullptr);
    AddComponent(*prefab, 114, SpritePart::StaticClass(), nullptr);
    Ref<Game::DataAsset> definition = static_cast<Game::DataAsset*>(
        CreateManagedAssetFromType(ManagedClassGetSystemType(Game::DataAsset::StaticClass()), false));
    definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(1);
    definition->m_Entries[0] =
        TarnicNew<Game::DataAsset::Entry>(nullptr, static_cast<VorlaEngine::Object*>(GetManagedWrapper(prefab)), count);
    Ref<Game::InGame::EffectPool> pool = TarnicNew<Game::InGame::EffectPool>();
    pool->Create(2, definition);
    pool->Prewarm(count);
    // A fade that outlasts the run, so every part stays in it.
    const float duration = 1e9f;
    const VorlaEngine::Color from = Game::GameConfig::GetStatics().colorWhite;
    VorlaEngine::Color to = from;
    to.a = 0;
    std::vector<FlatPart> flat;
    std::vector<Ref<VorlaEngine::GameObject>, TarnicScannedAllocator<Ref<VorlaEngine::GameObject>>> others;
    for (int i = 0; i < count; ++i) {
        Ref<Game::Actor> item;
        if (!pool->Spawn(0, item, 0, 0, 0)) {
            state.SkipWithError("the pool gave fewer parts than asked");
            return;
        }
        static_cast<SpritePart*>(item.Get())->FadeOut(2, duration);
        Ref<VorlaEngine::GameObject> other = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Flat"));
        flat.push_back({other->AddComponent<VorlaEngine::SpriteRenderer>().Get(), 0.0f});
        others.push_back(other);
    }
    const float dt = 1.0f / 60.0f;
    BenchInterleaved::Run(
        state, "effect pool TickAll vs flat fade loop x" + std::to_string(count),
        [&] {
            pool->MarkTick();
            pool->TickAll(dt);
        },
        [&] { FlatFade(flat.data(), count, dt, from, to, duration); });
    state.SetItemsProcessed(state.iterations() * count * 2);
    if (pool->GetActiveCount() != count)
        state.SkipWithError("parts left the pool during the run");
    pool->Destroy();
    for (Ref<VorlaEngine::GameObject>& other : others)
        VorlaEngine::Object::DestroyImmediate(other);
    DestroyObjectImmediate(prefab);
    if (::Object* asset = static_cast<::Object*>(ManagedObjectGetNativePtr(definition.Get())))
        DestroyObjectImmediate(asset);
}
BENCHMARK(FadingSpritePartsAgainstAFlatFadeLoop)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace
