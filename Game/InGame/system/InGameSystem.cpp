#include "Game/InGame/system/InGameSystem.h"

#include <string>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/items/Item.h"
#include "Game/InGame/items/ItemPool.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/GameStateHash.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/ResultReporter.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/app/GameManager.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/application/GameStateProbe.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"

namespace Game::InGame {

namespace {

constexpr int32_t kNoCountLimit = 2147483647;
constexpr int32_t kDialogueStages = 5;

Ref<PrefabListAsset> LoadPrefabList(const char* resource)
{
    Ref<PrefabListAsset> list = VorlaEngine::Resources::Load<PrefabListAsset>(tarnic_string_new(resource));
    if (!VorlaEngine::Object::op_Implicit(list)) {
        VorlaEngine::Debug::LogError(
            tarnic_string_new((std::string("InGameSystem: no prefab list ") + resource).c_str()));
        return nullptr;
    }
    return list;
}

// The pool's rows from its list, then (limit above 0) up to limit instances of every row.
template <class P> void FillPool(Ref<P> pool, int32_t kind, const char* resource, int32_t limit)
{
    pool->Create(kind, LoadPrefabList(resource));
    if (limit > 0 && pool->m_Rows)
        pool->Prewarm(limit);
}

Ref<GameManager::PauseHandler> PausedHandler()
{
    return TarnicNewStaticDelegate<GameManager::PauseHandler, &InGameSystem::OnApplicationPaused>(
        InGameSystem::StaticClass());
}

Ref<GameManager::PauseHandler> ResumedHandler()
{
    return TarnicNewStaticDelegate<GameManager::PauseHandler, &InGameSystem::OnApplicationResumed>(
        InGameSystem::StaticClass());
}

// Marks, ticks or empties a pool that has been created (the hub's pools may be bare in
// tests that fill only some slots).
template <class P> bool PoolReady(const Ref<P>& pool)
{
    return pool && pool->m_ActiveList;
}

// The head-up display found in the scene; a scene without one keeps a bare stand-in that
// only takes the mode bits and the portrait calls.
bool HudReady(const Ref<InGameHud>& hud)
{
    return VorlaEngine::Object::op_Implicit(hud);
}

// An item's pick-up goes to the craft that collected it.
void CollectOnCraft(Ref<Player> craft, int32_t kind, int32_t row, int32_t value)
{
    craft->AddItem(kind, row, value);
}

} // namespace

InGameSystem::Statics& InGameSystem::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

InGameSystem::InGameSystem() : m_SetupStep(0), m_FrameCounter(0), m_SceneIndex(0), m_Stage(1)
{
    m_DialoguesMode0 = Array<Ref<DialogueScript>>::New(kDialogueStages);
    m_DialoguesMode1 = Array<Ref<DialogueScript>>::New(kDialogueStages);
}

void InGameSystem::Initialize()
{
    Statics& s = GetStatics();
    if (s.initialized)
        return;
    Ref<SaveData> save = GameManager::GetSaveData();
    if (!save->flags[0]) {
        save->qualityLevel = 1;
        save->flags[0] = true;
    }
    s.initialized = true;
    VorlaEngine::SetGameStateProbe(&ReportGameState);
    s.settings = VorlaEngine::Resources::Load<InGameSettings>(tarnic_string_new(kSettingsResource));
    if (!VorlaEngine::Object::op_Implicit(s.settings)) {
        VorlaEngine::Debug::LogError(tarnic_string_new("InGameSystem: no settings asset; the defaults hold"));
        s.settings = TarnicNew<InGameSettings>();
    }
    s.control = TarnicNew<InGameControl>();
    s.control->Initialize();
    s.collisionSystem = TarnicNew<CollisionSystem>();
    s.collisionSystem->Setup();
    s.playerManager = TarnicNew<PlayerManager>();
    s.enemyPool = TarnicNew<EnemyPool>();
    s.projectilePool = TarnicNew<BulletPool>();
    s.itemPool = TarnicNew<ItemPool>();
    s.effectPool = TarnicNew<EffectPool>();
    s.displayPool = TarnicNew<DisplayPool>();
    s.playerManager->LoadCrafts(save);
    Item::SetCollector(&CollectOnCraft);
    FillPool(s.enemyPool, kEnemyKind, kEnemyPoolResource, 0);
    FillPool(s.projectilePool, kProjectileKind, kProjectilePoolResource, kNoCountLimit);
    FillPool(s.itemPool, kItemKind, kItemPoolResource, kNoCountLimit);
    FillPool(s.effectPool, kEffectKind, kEffectPoolResource, kNoCountLimit);
    FillPool(s.displayPool, kDisplayKind, kDisplayPoolResource, kNoCountLimit);
    s.enemyPool->PreloadCommon();
}

void InGameSystem::Shutdown()
{
    Statics& s = GetStatics();
    if (!s.initialized)
        return;
    VorlaEngine::SetGameStateProbe(nullptr);
    s.playerManager->UnloadCrafts();
    Item::SetCollector(nullptr);
    s.enemyPool->Destroy();
    s.projectilePool->Destroy();
    s.itemPool->Destroy();
    s.effectPool->Destroy();
    s.displayPool->Destroy();
    s.control->Release();
    s.control = nullptr;
    s.initialized = false;
    s.collisionSystem = nullptr;
    s.playerManager = nullptr;
    s.effectPool = nullptr;
    s.displayPool = nullptr;
    s.projectilePool = nullptr;
    s.itemPool = nullptr;
    s.enemyPool = nullptr;
}

bool InGameSystem::IsInitialized()
{
    return GetStatics().initialized;
}

void InGameSystem::UpdateWorld(float dt, float realDt)
{
    Statics& s = GetStatics();
    if (PoolReady(s.projectilePool))
        s.projectilePool->MarkTick();
    if (PoolReady(s.itemPool))
        s.itemPool->MarkTick();
    if (PoolReady(s.effectPool))
        s.effectPool->MarkTick();
    if (PoolReady(s.displayPool))
        s.displayPool->MarkTick();
    if (s.stageEnvironment)
        s.stageEnvironment->Update(dt);
    if (s.playerManager)
        s.playerManager->Update(dt);
    if (PoolReady(s.enemyPool))
        s.enemyPool->TickAll(dt);
    if (PoolReady(s.projectilePool))
        s.projectilePool->TickAll(dt);
    if (PoolReady(s.itemPool))
        s.itemPool->TickAll(dt);
    if (PoolReady(s.effectPool))
        s.effectPool->TickAll(dt);
    // Every hit of the frame, once everything has moved. Displays run on real time, so
    // they keep animating in slow motion and pause.
    if (s.collisionSystem)
        s.collisionSystem->Update(dt);
    if (PoolReady(s.displayPool))
        s.displayPool->TickAll(realDt);
    if (HudReady(s.hud))
        s.hud->Update(dt, realDt);
    if (s.dialogue)
        s.dialogue->Update(dt, realDt);
}

bool InGameSystem::PlayVoice(int32_t cue, int32_t channel)
{
    Statics& s = GetStatics();
    if (GameManager::GetSaveData()->gameOption) {
        if (s.dialogue && s.dialogue->IsRunning())
            return false;
        if (s.control->voiceBlocked)
            return false;
    }
    if (!s.control->IsPlaying())
        return false;
    return GameManager::PlayVoice(0, cue, channel);
}

void InGameSystem::SetupRenderTexture()
{
    if (Ref<InGameControl> control = GetStatics().control)
        control->SetupRenderTexture();
}

void InGameSystem::OnApplicationPaused()
{
    GameManager::Pause(true);
}

void InGameSystem::OnApplicationResumed()
{
    if (GetStatics().control->TryPause())
        return;
    GameManager::Resume();
}

Ref<System::Collections::IEnumerator> InGameSystem::Enter()
{
    return Setup();
}

TarnicCoroutine InGameSystem::Setup()
{
    Statics& s = GetStatics();
    Ref<SaveData> save = GameManager::GetSaveData();
    // Step 0. A damaged save's stage would index five tables: it plays stage 1 instead.
    m_SetupStep = 0;
    if (save->stage < 1 || save->stage > DirectionTable::kStageCount) {
        const std::string message = "InGameSystem: stage " + std::to_string(save->stage) + " out of range";
        VorlaEngine::Debug::LogError(tarnic_string_new(message.c_str()));
        save->stage = 1;
    }
    if (save->menuStage < 1)
        save->menuStage = 1;
    m_Stage = save->stage;
    m_SceneIndex = GameConfig::GetStatics().stageScenes[m_Stage - 1];
    GameManager::LoadSceneAdditive(m_SceneIndex);
    Easing::GetStatics().overshoot = kInGameOvershoot;
    GameManager::add_ApplicationPaused(PausedHandler());
    GameManager::add_ApplicationResumed(ResumedHandler());
    m_HandlersRegistered = true;
    GameManager::SetFixedStep(true);
    s.score = TarnicNew<ScoreCounter>();
    s.stageEnvironment = TarnicNew<StageEnvironment>();
    s.hud = GetComponentInChildren<InGameHud>(true);
    if (!HudReady(s.hud))
        s.hud = TarnicNew<InGameHud>();
    s.dialogue = TarnicNew<DialoguePlayer>();
    co_yield nullptr;

    // Step 1: cameras, stage environment and HUD (their set-ups come with their issues),
    // the dialogue player with this scene's scripts.
    m_SetupStep = 1;
    s.control->SetupCameras();
    s.stageEnvironment->Initialize();
    s.stageEnvironment->Setup();
    if (HudReady(s.hud))
        s.hud->Init();
    s.dialogue->Init(m_DialoguesMode0, m_DialoguesMode1);
    co_yield nullptr;

    // Step 2: the composition camera draws last, over everything, without clearing.
    m_SetupStep = 2;
    if (Ref<VorlaEngine::Camera> camera = s.control->compositeCamera; VorlaEngine::Object::op_Implicit(camera)) {
        camera->get_transform()->set_localPosition(GameConfig::GetStatics().vectorZero);
        camera->set_clearFlags(4);
        camera->set_depth(4);
        camera->set_orthographic(true);
        camera->set_nearClipPlane(-2);
        camera->set_farClipPlane(2);
    }
    co_yield nullptr;

    // Step 3: the stage's enemies while uploads may take long slices.
    m_SetupStep = 3;
    VorlaEngine::QualitySettings::set_asyncUploadTimeSlice(kSetupUploadSlice);
    s.enemyPool->PreloadStage();
    s.dialogue->Load();
    m_FrameCounter = 0;
    co_yield nullptr;

    // Step 4: 30 frames for the uploads, then the stage begins.
    m_SetupStep = 4;
    while (++m_FrameCounter < kStartDelayFrames)
        co_yield nullptr;
    VorlaEngine::QualitySettings::set_asyncUploadTimeSlice(kPlayUploadSlice);
    s.control->BeginStage();
    ResultReporter::ReportEvent(0);
    const int32_t mode = save->playMode[0];
    if (mode >= 0 && mode < save->playCounts->GetLength())
        save->playCounts[mode] += 1;
    m_SetupStep = -1;
}

void InGameSystem::Update(float deltaTime, float unscaledDeltaTime)
{
    GetStatics().control->Update(deltaTime, unscaledDeltaTime);
}

void InGameSystem::LateUpdate(float, float) {}

void InGameSystem::Leave() {}

void InGameSystem::OnDestroy()
{
    Statics& s = GetStatics();
    GameManager::Resume();
    GameManager::ResetTimeScale();
    // The slow-motion recovery time goes back to 1 s with the framework's setter.
    if (s.playerManager)
        s.playerManager->Reset();
    if (PoolReady(s.enemyPool))
        s.enemyPool->DeactivateAll();
    if (PoolReady(s.projectilePool))
        s.projectilePool->DeactivateAll();
    if (PoolReady(s.itemPool))
        s.itemPool->DeactivateAll();
    if (PoolReady(s.effectPool))
        s.effectPool->DeactivateAll();
    if (PoolReady(s.displayPool))
        s.displayPool->DeactivateAll();
    if (HudReady(s.hud))
        s.hud->Refresh();
    if (s.enemyPool && s.enemyPool->m_Rows && m_Stage >= 1 && m_Stage <= DirectionTable::kStageCount)
        s.enemyPool->DestroyRows(DirectionTable::GetStatics().stageEnemyEntries[m_Stage - 1]);
    if (s.control)
        s.control->ReleaseCameras();
    if (s.dialogue)
        s.dialogue->Shutdown();
    s.score = nullptr;
    s.stageEnvironment = nullptr;
    s.hud = nullptr;
    s.dialogue = nullptr;
    if (m_HandlersRegistered) {
        GameManager::remove_ApplicationPaused(PausedHandler());
        GameManager::remove_ApplicationResumed(ResumedHandler());
        m_HandlersRegistered = false;
    }
    GameManager::SetFixedStep(false);
    Easing::GetStatics().overshoot = kDefaultOvershoot;
}

} // namespace Game::InGame

using Game::InGame::InGameSystem;

TARNIC_DEFINE_CLASS(Game::InGame::InGameSystem, "Game.InGame", "InGameSystem", [](TarnicClassBuilder& b) {
    typedef InGameSystem::Statics S;
    TARNIC_IMPLEMENTS(b, InGameSystem, Game::ISceneRoot);
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, initialized);
    TARNIC_STATIC_FIELD(b, S, introVoiceArmed);
    TARNIC_STATIC_FIELD(b, S, control);
    TARNIC_STATIC_FIELD(b, S, settings);
    TARNIC_STATIC_FIELD(b, S, score);
    TARNIC_STATIC_FIELD(b, S, collisionSystem);
    TARNIC_STATIC_FIELD(b, S, playerManager);
    TARNIC_STATIC_FIELD(b, S, stageEnvironment);
    TARNIC_STATIC_FIELD(b, S, enemyPool);
    TARNIC_STATIC_FIELD(b, S, projectilePool);
    TARNIC_STATIC_FIELD(b, S, itemPool);
    TARNIC_STATIC_FIELD(b, S, effectPool);
    TARNIC_STATIC_FIELD(b, S, displayPool);
    TARNIC_STATIC_FIELD(b, S, hud);
    TARNIC_STATIC_FIELD(b, S, dialogue);
    b.Field("dialoguesMode0", &InGameSystem::m_DialoguesMode0);
    b.Field("dialoguesMode1", &InGameSystem::m_DialoguesMode1);
    b.Field("setupStep", &InGameSystem::m_SetupStep, kTarnicFieldPrivate);
    b.Field("frameCounter", &InGameSystem::m_FrameCounter, kTarnicFieldPrivate);
    b.Field("sceneIndex", &InGameSystem::m_SceneIndex, kTarnicFieldPrivate);
    b.Field("stage", &InGameSystem::m_Stage, kTarnicFieldPrivate);
    b.Field("handlersRegistered", &InGameSystem::m_HandlersRegistered, kTarnicFieldPrivate);
    TarnicAddConstructor<InGameSystem>(b);
    TARNIC_METHOD(b, InGameSystem, OnDestroy);
    TARNIC_METHOD(b, InGameSystem, Initialize);
    TARNIC_METHOD(b, InGameSystem, Shutdown);
    TARNIC_METHOD(b, InGameSystem, UpdateWorld);
    TARNIC_METHOD(b, InGameSystem, PlayVoice);
    TARNIC_METHOD(b, InGameSystem, SetupRenderTexture);
    TARNIC_METHOD(b, InGameSystem, OnApplicationPaused);
    TARNIC_METHOD(b, InGameSystem, OnApplicationResumed);
})
