#include "Game/InGame/control/InGameControl.h"

#include <cmath>
#include <string>

#include "Game/InGame/control/BlitEffect.h"
#include "Game/InGame/control/CameraRig.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/app/GameManager.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/data/DataAsset.h"
#include "Game/framework/effects/CurveColorAnimator.h"
#include "Game/framework/effects/PostEffect.h"
#include "Game/framework/effects/PostEffectA.h"
#include "Game/framework/effects/PostEffectB.h"
#include "Game/framework/effects/PostEffectC.h"
#include "Game/framework/effects/PostEffectD.h"
#include "Game/framework/effects/PostEffectE.h"
#include "Game/framework/effects/PostEffectF.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Bounds.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace Game::InGame {

using VorlaEngine::Camera;
using VorlaEngine::Matrix4x4;
using VorlaEngine::Plane;
using VorlaEngine::Quaternion;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;

namespace {

int32_t WallClockMillisecond()
{
    return System::DateTime::get_Now().get_Millisecond();
}

InGameControl::SeedSource gSeedSource = &WallClockMillisecond;

// The player's place when play starts or ends: mode 0 at the entry offset, value 1.
constexpr float kEntryZ = -15.0f;
// The background camera's height above its rest while the stage restarts.
constexpr float kRestartLift = 748.246f;

Ref<SaveData> Save()
{
    return GameManager::GetSaveData();
}

void ChangeStateWhite(int32_t index, float duration, bool withB)
{
    if (withB)
        GameManager::ChangeStateB(index, duration, 1, 1, 1, 1);
    else
        GameManager::ChangeState(index, duration, 1, 1, 1, 1);
}

} // namespace

InGameControl::Statics& InGameControl::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void InGameControl::StaticConstructor()
{
    Statics& s = GetStatics();
    // The kept effects' effect-pool prefabs and the particle holders of EmitToward.
    s.keptEffectPrefabs = Array<int32_t>::New(5);
    s.emitTable = Array<int32_t>::New(5);
    const int32_t kept[5] = {28, 29, 30, 31, 32};
    const int32_t emit[5] = {3, 4, 5, 6, 9};
    for (int32_t i = 0; i < 5; ++i) {
        s.keptEffectPrefabs[i] = kept[i];
        s.emitTable[i] = emit[i];
    }
    s.cullingScale = Vector3(1, 1, -1);
    s.cullingEyeOffset = Vector3(0, 0, -1274.7894f);
    s.cullingProjection = Matrix4x4::Perspective(60, kScreenAspect, 10, 10000);
    s.lookDown = Quaternion::AngleAxis(90, Vector3(1, 0, 0));
}

void InGameControl::SetSeedSource(SeedSource source)
{
    gSeedSource = source ? source : &WallClockMillisecond;
}

int32_t InGameControl::SeedMillisecond()
{
    return gSeedSource();
}

InGameControl::InGameControl()
{
    const GameConfig::Statics& config = GameConfig::GetStatics();
    referenceDown = config.vectorDown;
    stagePosition = config.vectorZero;
    stageRotation = config.rotationIdentity;
    stagePositionOffset = config.vectorZero;
    stageRotationOffset = config.rotationIdentity;
    viewOffset = config.vectorZero;
    shakeOffset = config.vectorZero;
    screenMargins = config.vector2Zero;
    spriteShadowsOn = true;
    pauseAllowed = true;
    state = kCleared;
    keptEffects = Array<Ref<Actor>>::New(5);
    frustumPlanes = Array<Plane>::New(6);
    sidePlanes = Array<Plane>::New(4);
    followFactor = 1.0f;
    followStart = 1.0f;
    followTarget = 1.0f;
    TakeEffectsSwitch();
}

void InGameControl::TakeEffectsSwitch()
{
    Ref<SaveData> save = FrameworkServices::GetSaveData();
    effectsOff = save && !save->optionFlag1;
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void InGameControl::Initialize()
{
    SetupRenderTexture();
    Ref<DataAsset> list = VorlaEngine::Resources::Load<DataAsset>(tarnic_string_new(kParticleHolderList));
    holderCount = list ? list->GetLength() : 0;
    // Without the holder list the controller runs without particle holders.
    if (!list)
        VorlaEngine::Debug::LogError(tarnic_string_new("InGameControl: the particle holder list could not be loaded"));
    holderParticles = Array<Ref<Array<Ref<VorlaEngine::ParticleSystem>>>>::New(holderCount);
    holderTransforms = Array<Ref<Transform>>::New(holderCount);
    holderParticleCounts = Array<int32_t>::New(holderCount);
    for (int32_t i = 0; i < holderCount; ++i) {
        Ref<VorlaEngine::GameObject> made =
            TarnicCast<VorlaEngine::GameObject>(VorlaEngine::Object::Instantiate(list->GetObject(i)).Get());
        VorlaEngine::Object::DontDestroyOnLoad(made);
        Ref<Array<Ref<VorlaEngine::ParticleSystem>>> systems =
            made->GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
        holderParticles[i] = systems;
        holderTransforms[i] = made->get_transform();
        holderParticleCounts[i] = systems->GetLength();
    }
}

void InGameControl::Release()
{
    for (int32_t i = 0; holderTransforms && i < holderCount; ++i) {
        if (!holderTransforms[i])
            continue;
        VorlaEngine::Object::Destroy(holderTransforms[i]->get_gameObject());
        holderTransforms[i] = nullptr;
        holderParticles[i] = nullptr;
    }
    if (renderTexture) {
        renderTexture->Release();
        VorlaEngine::Object::DestroyImmediate(renderTexture);
        renderTexture = nullptr;
    }
}

void InGameControl::Update(float dt, float realDt)
{
    CheckPauseButton();
    if (clockRunning)
        clockTime += dt;
    if (followElapsed < followDuration) {
        followElapsed += dt;
        followFactor =
            Easing::InOutQuad(followStart, followTarget, VorlaEngine::Mathf::Clamp01(followElapsed / followDuration));
        UpdateCamera(lastFollowX);
    }
    UpdateEffects(dt, realDt);
    UpdateState(dt, realDt);
    UpdateShake(dt);
    if (clearingBullets) {
        clearTimer -= dt;
        clearingBullets = clearTimer > 0;
    }
}

void InGameControl::UpdateState(float dt, float realDt)
{
    InGameSystem::Statics& hub = InGameSystem::GetStatics();
    switch (state) {
    case kStageStart:
        if (hub.displayPool)
            hub.displayPool->TickAll(dt);
        return;
    case kPlaying:
        InGameSystem::UpdateWorld(dt, realDt);
        if (!hub.playerManager->HasActivePlayer())
            GameOver();
        return;
    case kCleared:
    case kGameOver:
        InGameSystem::UpdateWorld(dt, realDt);
        return;
    case kResults:
        InGameSystem::UpdateWorld(dt, realDt);
        if (!GameManager::IsStateIdle())
            return;
        GameManager::ResetTimeScale();
        SaveResult(true);
        GameManager::StopSe(-1);
        if (Save()->stage > kLastStage - 1) {
            GameManager::ResetTimeScale();
            state = kToEnding;
            return;
        }
        Save()->stage += 1;
        GameManager::LoadScene(kInGameScene);
        state = kLeft;
        return;
    case kLoadNext:
        Save()->stage += 1;
        GameManager::LoadSceneAdditive(GameConfig::GetStatics().stageNumbers[Save()->stage - 1]);
        state = kPrepareStage;
        return;
    case kFreeMemory:
        VorlaEngine::Resources::UnloadUnusedAssets();
        state = kAfterFree;
        return;
    case kAfterFree:
        if (Save()->stage <= kLastStage - 1) {
            state = kLoadNext;
            return;
        }
        GameManager::ResetTimeScale();
        ChangeStateWhite(0, 3.0f, false);
        state = kToEnding;
        return;
    case kPrepareStage:
        VorlaEngine::QualitySettings::set_asyncUploadTimeSlice(33);
        loadFrames = 0;
        if (hub.dialogue)
            hub.dialogue->Load();
        state = kSettle;
        return;
    case kSettle:
        if (++loadFrames >= kSettleFrames) {
            VorlaEngine::QualitySettings::set_asyncUploadTimeSlice(8);
            BeginStage();
        }
        return;
    case kToTitle:
    case kToEnding: {
        InGameSystem::UpdateWorld(dt, realDt);
        if (!GameManager::IsStateIdle())
            return;
        SaveResult(false);
        GameManager::LoadScene(state == kToTitle ? kTitleScene : kEndingScene);
        state = kLeft;
        return;
    }
    case kRestart:
        RestartStage();
        return;
    default:
        return;
    }
}

void InGameControl::CheckPauseButton()
{
    if (!GameManager::IsTouchBegan() || !GameManager::IsTouchWithin(kPauseButtonX, kPauseButtonY, kPauseButtonRadius))
        return;
    if (GameManager::IsPaused())
        ClosePauseMenu(true);
    else if (TryPause())
        GameManager::PlaySound(0, 6);
}

// ---------------------------------------------------------------------------------------
// Pause

bool InGameControl::TryPause()
{
    if (paused)
        return true;
    InGameSystem::Statics& hub = InGameSystem::GetStatics();
    if (hub.displayPool && hub.displayPool->AnyActive(kResumeCountdown))
        return true;
    if (!pauseAllowed || !hub.playerManager->HasActivePlayer() || state != kPlaying)
        return false;
    paused = true;
    GameManager::SetStatusBarLayer(kStatusBarOverLayer);
    GameManager::Pause(true);
    if (VorlaEngine::Object::op_Implicit(hub.hud))
        hub.hud->ShowPause();
    return true;
}

bool InGameControl::ClosePauseMenu(bool withCountdown)
{
    if (!pauseAllowed)
        return false;
    if (Ref<InGameHud> hud = InGameSystem::GetStatics().hud;
        VorlaEngine::Object::op_Implicit(hud) && !hud->HidePause(withCountdown))
        return false;
    GameManager::SetStatusBarLayer(kStatusBarPlayLayer);
    paused = false;
    return true;
}

void InGameControl::SetPauseLock(bool allowed)
{
    pauseAllowed = allowed;
    if (Ref<InGameHud> hud = InGameSystem::GetStatics().hud; VorlaEngine::Object::op_Implicit(hud))
        hud->SetRingActive(allowed);
}

// ---------------------------------------------------------------------------------------
// Stage states

void InGameControl::SaveResult(bool withBest)
{
    // The score counter stores the stage's best first when asked, then writes the record.
    if (Ref<ScoreCounter> score = InGameSystem::GetStatics().score)
        score->SaveResult(withBest);
    else
        GameManager::Save();
}

void InGameControl::SpawnDisplay(int32_t prefab)
{
    if (Ref<ObjectPool<Actor>> displays = InGameSystem::GetStatics().displayPool)
        displays->SpawnAt(prefab, 0, 0, 0);
}

void InGameControl::BeginStage()
{
    ResetStage();
    if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
        dialogue->Restart();
    if (Ref<InGameHud> hud = InGameSystem::GetStatics().hud; VorlaEngine::Object::op_Implicit(hud))
        hud->Refresh();
    state = kStageStart;
    SpawnDisplay(kStartBanner);
}

void InGameControl::ResetStage()
{
    const int32_t seed = SeedMillisecond();
    GameManager::GetStatics().StartMillisecond = seed;
    VorlaEngine::Random::InitState(seed);
    GameManager::ResetTimeScale();
    // The stage's best, then a fresh score and lives.
    if (Ref<ScoreCounter> score = InGameSystem::GetStatics().score)
        score->LoadBest();
    clearingBullets = false;
    clearTimer = 0;
    const GameConfig::Statics& config = GameConfig::GetStatics();
    stagePositionOffset = config.vectorZero;
    stageRotationOffset = config.rotationIdentity;
    viewOffset = config.vectorZero;
    shakeOffset = config.vectorZero;
    spriteShadowsOn = true;
    cameraMovesVertically = voiceBlocked = defeatVoiceBlocked = false;
    paused = false;
    pauseAllowed = true;
    for (int32_t i = 0; holderParticles && i < holderCount; ++i) {
        Ref<Array<Ref<VorlaEngine::ParticleSystem>>> systems = holderParticles[i];
        for (int32_t j = 0; systems && j < systems->GetLength(); ++j) {
            systems[j]->Stop();
            systems[j]->Clear();
        }
    }
    throttleCounter = 0;
    clockRunning = false;
    clockTime = 0;
    shaking = false;
    shakeRemaining = 0;
    shakeRetimer = 0;
    shakeAmplitude = 20;
    pointEffectActive = false;
    ResetEffects();
    followFactor = 1.0f;
    followDuration = 0;
    TakeEffectsSwitch();
    // The scroll starts over with the stage (once the environment has its scenery).
    if (Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment; stage && stage->active)
        stage->Restart();
}

void InGameControl::PlacePlayerAtEntry()
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    players->SetPlayerMode(false, 0, 0, kEntryZ, 1);
    players->SetMode(false);
}

void InGameControl::BeginPlay(bool withTransition)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    players->SpawnPlayer();
    PlacePlayerAtEntry();
    if (withTransition)
        ChangeStateWhite(1, 0.5f, true);
    GameManager::SetStatusBarLayer(kStatusBarPlayLayer);
    VorlaEngine::QualitySettings::set_asyncUploadTimeSlice(1);
    state = kPlaying;
    if (Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment; stage && stage->active)
        stage->StartScroll();
}

void InGameControl::StageClear()
{
    state = kCleared;
    PlacePlayerAtEntry();
    GameManager::SetStatusBarLayer(kStatusBarOverLayer);
    SpawnDisplay(kClearDisplay);
    Ref<SaveData> save = Save();
    if (save->stage <= kLastStage - 1)
        GameManager::PlayBgm(1, 7);
    save->flags[save->stage] = true;
}

void InGameControl::GameOver()
{
    state = kGameOver;
    Save()->gameOverCount += 1;
    SpawnDisplay(kGameOverDisplay);
    GameManager::PlayBgm(1, 8);
}

void InGameControl::ProceedFromResults()
{
    GameManager::SetStatusBarLayer(kStatusBarOverLayer);
    ChangeStateWhite(1, 1.0f, false);
    GameManager::FadeOutVoice(1);
    state = kResults;
}

void InGameControl::ReturnToTitle()
{
    const bool wasPaused = GameManager::IsPaused();
    GameManager::ResetTimeScale();
    if (wasPaused)
        GameManager::Pause(false);
    ChangeStateWhite(0, 1.5f, false);
    state = kToTitle;
}

void InGameControl::ResumeFromMenu()
{
    GameManager::Resume();
    state = kRestart;
}

void InGameControl::RestartStage()
{
    ResetStage();
    const Quaternion identity = GameConfig::GetStatics().rotationIdentity;
    stageRoot->set_localPosition(Vector3(0, fieldCameraHeight, 0));
    stageRoot->set_localRotation(identity);
    fieldCameraTransform->set_localPosition(Vector3(0, fieldCameraHeight, 0));
    fieldCameraTransform->set_localRotation(GetStatics().lookDown);
    backgroundCameraTransform->set_localPosition(Vector3(0, backgroundCameraHeight + kRestartLift, 0));
    effectCameraTransform->set_localPosition(GameConfig::GetStatics().vectorZero);
    InGameSystem::Statics& hub = InGameSystem::GetStatics();
    if (hub.dialogue)
        hub.dialogue->Restart();
    hub.playerManager->Reset();
    if (hub.displayPool)
        hub.displayPool->DeactivateAll();
    if (VorlaEngine::Object::op_Implicit(hub.hud))
        hub.hud->Refresh();
    if (!Save()->gameOption) {
        BeginPlay(false);
        return;
    }
    ChangeStateWhite(1, 0.5f, false);
    GameManager::FadeOutBgm(0);
    state = kStageStart;
    SpawnDisplay(kStartBanner);
}

// ---------------------------------------------------------------------------------------
// Virtual screen and cameras

Vector3 InGameControl::WorldToScreen(Ref<Camera> cam, Vector3 p)
{
    const Vector3 v = cam->WorldToViewportPoint(p);
    return Vector3((v.x * 2 - 1) * kVirtualHalfWidth, (v.y * 2 - 1) * kVirtualHalfHeight, 0);
}

Vector3 InGameControl::WorldToViewport(Vector3 p)
{
    const Vector3 v = backgroundCamera->WorldToViewportPoint(p);
    return Vector3((viewOffset.x + (v.x * 2 - 1) * kVirtualHalfWidth) * 0.1f, 0,
                   (viewOffset.y + (v.y * 2 - 1) * kVirtualHalfHeight) * 0.1f);
}

Vector3 InGameControl::ViewportToWorld(Vector3 screen)
{
    const Vector3 q = screen - viewOffset;
    const Vector3 viewport((q.x + kVirtualHalfWidth) / (2 * kVirtualHalfWidth),
                           (q.y + kVirtualHalfHeight) / (2 * kVirtualHalfHeight), fieldCameraHeight);
    return fieldCamera->ViewportToWorldPoint(viewport);
}

bool InGameControl::IsOffScreen(Vector3 p)
{
    const VorlaEngine::Bounds box(p, Vector3(1, 1, 1));
    return !VorlaEngine::GeometryUtility::TestPlanesAABB(sidePlanes, box);
}

void InGameControl::UpdateCamera(float x)
{
    lastFollowX = x;
    const float xs = followFactor * x;
    viewOffset.x = xs;
    if (!fieldCameraTransform)
        return;
    const Statics& s = GetStatics();
    fieldCameraTransform->set_localPosition(Vector3(xs * 0.1f, fieldCameraHeight, 0));
    backgroundCameraTransform->set_localPosition(stagePosition +
                                                 stageRotation * Vector3(xs, backgroundCameraHeight, 0));
    backgroundCameraTransform->set_localRotation(stageRotation * s.lookDown);
    effectCameraTransform->set_localPosition(viewOffset);
    const Quaternion r = backgroundCameraTransform->get_localRotation();
    const Vector3 eye = r * s.cullingEyeOffset + stagePosition;
    const Matrix4x4 view = Matrix4x4::Inverse(Matrix4x4::TRS(eye, r, s.cullingScale));
    extractPlanes->Invoke(frustumPlanes, s.cullingProjection * view);
    for (int32_t i = 0; i < 4; ++i)
        sidePlanes[i] = frustumPlanes[i];
}

void InGameControl::SetStagePose(Vector3 position, Quaternion rotation)
{
    stagePosition = position + stagePositionOffset;
    stageRotation = rotation * stageRotationOffset;
    stageRoot->set_localPosition(stagePosition);
    stageRoot->set_localRotation(stageRotation);
}

void InGameControl::SetFollowFactor(float value, float duration, float elapsed)
{
    if (duration < 0.00001f) {
        followFactor = value;
        followDuration = 0;
        UpdateCamera(lastFollowX);
        return;
    }
    followDuration = duration;
    followElapsed = elapsed;
    followTarget = value;
    followStart = followFactor;
}

namespace {

// The save's quality index; a damaged one (outside 0-3) reads as 1, as the boot logged.
int32_t QualityIndexOf(int32_t q)
{
    return q < 0 || q >= GameConfig::GetStatics().renderSizes->GetLength() ? 1 : q;
}

} // namespace

void InGameControl::SetupRenderTexture()
{
    const int32_t saved = Save()->qualityLevel;
    const int32_t q = QualityIndexOf(saved);
    const GameConfig::Statics& config = GameConfig::GetStatics();
    if (q != saved)
        VorlaEngine::Debug::LogError(tarnic_string_new(
            ("InGameControl: quality index " + std::to_string(saved) + " is outside 0-3; quality 1 is used").c_str()));
    const Vector2i size = config.renderSizes[q];
    if (renderTexture) {
        if (renderTexture->get_height() == size.y)
            return;
        renderTexture->Release();
        renderTexture->set_width(size.x);
        renderTexture->set_height(size.y);
    } else {
        renderTexture = TarnicNew<VorlaEngine::RenderTexture>(size.x, size.y, 16, 0, 2);
    }
    renderTexture->set_anisoLevel(0);
    renderTexture->set_antiAliasing(1);
    renderTexture->set_filterMode(1);
    renderTexture->set_generateMips(false);
    renderTexture->set_useMipMap(false);
    renderTexture->set_wrapMode(1);
    renderTexture->Create();
    VorlaEngine::QualitySettings::set_shadowResolution(config.qualitySettings[q]);
    Ref<System::String> keyword = tarnic_string_new(kQualityKeyword);
    if (q < 1)
        VorlaEngine::Shader::DisableKeyword(keyword);
    else
        VorlaEngine::Shader::EnableKeyword(keyword);
}

void InGameControl::UpdateScreenMargins()
{
    const float width = static_cast<float>(VorlaEngine::Screen::get_width());
    const float height = static_cast<float>(VorlaEngine::Screen::get_height());
    screenMargins.x = (width - kScreenAspect * height) * 0.5f;
    screenMargins.y = width - screenMargins.x;
}

void InGameControl::SetupCameras()
{
    if (camerasReady)
        return;
    camerasReady = true;
    Ref<VorlaEngine::GameObject> rigObject = VorlaEngine::GameObject::FindGameObjectWithTag(tarnic_string_new(kRigTag));
    Ref<CameraRig> rig = rigObject->GetComponent<CameraRig>();
    rig->Setup();

    const GameConfig::Statics& config = GameConfig::GetStatics();
    stagePositionOffset = config.vectorZero;
    stageRotationOffset = config.rotationIdentity;
    viewOffset = config.vectorZero;
    shakeOffset = config.vectorZero;
    spriteShadowsOn = true;
    cameraMovesVertically = voiceBlocked = defeatVoiceBlocked = false;
    paused = false;
    pauseAllowed = true;

    lowQuality = Save()->qualityLevel == 0;
    UpdateScreenMargins();
    throttledHolder = 7;

    stageRoot = rig->GetStageRoot();
    fieldCamera = rig->GetFieldCamera();
    fieldCameraTransform = rig->GetFieldTransform();
    backgroundCamera = rig->GetBackgroundCamera();
    backgroundCameraTransform = rig->GetBackgroundTransform();
    effectCamera = rig->GetEffectCamera();
    compositeCamera = rig->GetCompositeCamera();
    effectCameraTransform = rig->GetEffectTransform();
    backgroundExtra = rig->GetBackgroundExtra();
    fieldCameraHeight = rig->GetFieldHeight();
    backgroundCameraHeight = rig->GetBackgroundHeight();

    backgroundCamera->set_targetTexture(renderTexture);
    fieldCamera->set_targetTexture(renderTexture);
    effectCamera->set_targetTexture(renderTexture);
    rig->GetComposite()->set_enabled(true);
    backgroundCamera->set_enabled(true);
    fieldCamera->set_enabled(true);
    fieldCamera->set_transparencySortMode(2);
    effectCamera->set_enabled(true);

    stageRoot->SetParent(nullptr, true);
    fieldCameraTransform->SetParent(nullptr, true);
    backgroundCameraTransform->SetParent(nullptr, true);
    effectCameraTransform->SetParent(nullptr, true);
    fieldCameraTransform->set_localScale(config.vectorOne);
    backgroundCameraTransform->set_localScale(config.vectorOne);
    effectCameraTransform->set_localScale(config.vectorOne);

    const Quaternion lookDown = GetStatics().lookDown;
    stageRoot->set_localRotation(config.rotationIdentity);
    fieldCameraTransform->set_localPosition(Vector3(0, fieldCameraHeight, 0));
    fieldCameraTransform->set_localRotation(lookDown);
    backgroundCameraTransform->set_localPosition(Vector3(0, backgroundCameraHeight, 0));
    backgroundCameraTransform->set_localRotation(lookDown);

    // The engine's non-allocating plane extraction.
    extractPlanes =
        TarnicNewStaticDelegate<ExtractPlanesHandler, &VorlaEngine::GeometryUtility::Internal_ExtractPlanes>(
            VorlaEngine::GeometryUtility::StaticClass());

    BindEffects();
    GameManager::SetStatusBarLayer(kStatusBarOverLayer);
}

void InGameControl::ReleaseCameras()
{
    if (!camerasReady)
        return;
    camerasReady = false;
    for (Ref<Camera> camera : {backgroundCamera, fieldCamera, effectCamera}) {
        if (!camera)
            continue;
        camera->set_enabled(false);
        camera->set_targetTexture(nullptr);
    }
    if (Ref<CameraRig> rig = CameraRig::GetStatics().instance) {
        if (Ref<ScreenBlitter> composite = rig->GetComposite())
            composite->set_enabled(false);
    }
    fieldCamera = nullptr;
    backgroundCamera = nullptr;
    stageRoot = nullptr;
    fieldCameraTransform = nullptr;
    backgroundCameraTransform = nullptr;
    effectCameraTransform = nullptr;
    for (Ref<PostEffect>* effect :
         {&colourOverlay, &flashEffect, &waveEffect, &pointEffect, &rampEffect, &curveEffect}) {
        if (*effect)
            (*effect)->Release();
        *effect = nullptr;
    }
    if (Ref<PostEffectF> ring = TarnicCast<PostEffectF>(backgroundExtra.Get()))
        ring->Release();
    backgroundExtra = nullptr;
    CameraRig::ClearInstance();
    GameManager::SetStatusBarLayer(kStatusBarOverLayer);
}

// ---------------------------------------------------------------------------------------
// Shake, fight clock and bullet clearing

void InGameControl::Shake(bool withHud, float duration, float amplitude)
{
    shaking = true;
    // The first new offset comes one frame later.
    shakeRetimer = 0.016667f;
    shakeRemaining = duration;
    shakeAmplitude = amplitude;
    if (Ref<InGameHud> hud = InGameSystem::GetStatics().hud; withHud && VorlaEngine::Object::op_Implicit(hud))
        hud->Shake(duration, amplitude);
}

void InGameControl::UpdateShake(float dt)
{
    // Frozen while the game is paused.
    if (dt < 0.00001f || !shaking)
        return;
    shakeRemaining -= dt;
    const Vector3 base(viewOffset.x, backgroundCameraHeight, 0);
    if (shakeRemaining > 0) {
        shakeRetimer -= dt;
        if (shakeRetimer <= 0) {
            const VorlaEngine::Vector2 r = VorlaEngine::Random::get_insideUnitCircle();
            shakeOffset = Vector3(r.x * shakeAmplitude, r.y * shakeAmplitude, 0);
            shakeRetimer = 0.033334f;
        }
    } else {
        shakeOffset = GameConfig::GetStatics().vectorZero;
        shaking = false;
    }
    backgroundCameraTransform->set_localPosition(
        stagePosition + stageRotation * Vector3(base.x + shakeOffset.x, base.y + shakeOffset.y, 0));
}

void InGameControl::SetClockRunning(bool run)
{
    clockRunning = run;
    clockTime = 0;
}

void InGameControl::ClearBullets(int32_t mode, int32_t param)
{
    clearingBullets = true;
    clearTimer = 1.0f;
    InGameSystem::GetStatics().projectilePool->ClearHostile(mode, param);
}

// ---------------------------------------------------------------------------------------
// Screen effects

namespace {

template <typename T> Ref<T> As(const Ref<PostEffect>& effect)
{
    return TarnicCast<T>(effect.Get());
}

template <typename T> Ref<PostEffect> FindEffect(Ref<Camera> camera)
{
    if (!camera)
        return nullptr;
    Ref<T> found = camera->get_gameObject()->GetComponent<T>();
    if (found)
        found->Init();
    return Ref<PostEffect>(found.Get());
}

} // namespace

void InGameControl::BindEffects()
{
    colourOverlay = FindEffect<PostEffectE>(backgroundCamera);
    if (colourOverlay)
        As<PostEffectE>(colourOverlay)
            ->SetValue(GameConfig::GetStatics().overlayValues[QualityIndexOf(Save()->qualityLevel)]);
    flashEffect = FindEffect<CurveColorAnimator>(effectCamera);
    waveEffect = FindEffect<PostEffectD>(effectCamera);
    pointEffect = FindEffect<PostEffectB>(fieldCamera);
    rampEffect = FindEffect<PostEffectC>(effectCamera);
    curveEffect = FindEffect<PostEffectA>(effectCamera);
    // The background's ring is switched by bosses and stage events: it needs its material
    // and profile before the first switch-on, and starts off. A rig that gives it no shader
    // leaves it as it is.
    Ref<PostEffectF> ring = TarnicCast<PostEffectF>(backgroundExtra.Get());
    if (ring && VorlaEngine::Object::op_Implicit(ring->m_Shader))
        ring->Init();
    // The kept effects: the first instance of each kept-effect prefab of the effect pool.
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    Ref<Array<int32_t>> kept = GetStatics().keptEffectPrefabs;
    for (int32_t i = 0; effects && i < keptEffects->GetLength(); ++i) {
        Ref<Array<Ref<Actor>>> row = kept[i] < effects->m_RowCount ? effects->GetRowInstances(kept[i]) : nullptr;
        keptEffects[i] = row && row->GetLength() > 0 ? row[0] : nullptr;
    }
}

// A camera without one of the image effects (a scene that leaves it out) skips its
// commands: the play goes on without that effect.
void InGameControl::SetScreenColor(VorlaEngine::Color c)
{
    if (colourOverlay)
        As<PostEffectE>(colourOverlay)->SetColor(c);
}

VorlaEngine::Color InGameControl::get_ScreenColor()
{
    return colourOverlay ? As<PostEffectE>(colourOverlay)->GetColor() : VorlaEngine::Color(0, 0, 0, 0);
}

void InGameControl::StartScreenEffect(Vector3 p)
{
    if (lowQuality || !flashEffect)
        return;
    As<CurveColorAnimator>(flashEffect)->Begin(p);
}

void InGameControl::StartScreenWave(Vector3 p, float strength)
{
    if (lowQuality || !waveEffect)
        return;
    As<PostEffectD>(waveEffect)->Begin(p, strength);
}

void InGameControl::BeginPointEffect(Vector3 p)
{
    if (pointEffect)
        As<PostEffectB>(pointEffect)->Begin(p);
    pointEffectActive = true;
}

void InGameControl::EndPointEffect(Vector3 p)
{
    if (pointEffect)
        As<PostEffectB>(pointEffect)->End(nullptr, p);
    pointEffectActive = false;
}

float InGameControl::get_PointEffectValue()
{
    return pointEffect ? As<PostEffectB>(pointEffect)->GetValue() : 0.0f;
}

void InGameControl::SetEffectCurve(int32_t value, int32_t index)
{
    if (rampEffect)
        As<PostEffectC>(rampEffect)->Begin(value, index);
}

bool InGameControl::IsEffectEnabled()
{
    return rampEffect && rampEffect->get_enabled();
}

float InGameControl::get_RampValue()
{
    return rampEffect ? As<PostEffectC>(rampEffect)->GetValue() : 0.0f;
}

void InGameControl::SetEffectParams(float a, float b)
{
    if (curveEffect)
        As<PostEffectA>(curveEffect)->Begin(a, b);
}

void InGameControl::SetBehaviourEnabled(bool on)
{
    backgroundExtra->set_enabled(on);
}

bool InGameControl::IsBackgroundExtraEnabled()
{
    return backgroundExtra->get_enabled();
}

Ref<PostEffectD> InGameControl::get_WaveEffect()
{
    return As<PostEffectD>(waveEffect);
}

Ref<PostEffectB> InGameControl::get_PointEffect()
{
    return As<PostEffectB>(pointEffect);
}

void InGameControl::set_OverlayEnabled(bool on)
{
    if (colourOverlay)
        colourOverlay->set_enabled(on);
}

bool InGameControl::get_OverlayEnabled()
{
    return colourOverlay && colourOverlay->get_enabled();
}

VorlaEngine::Color InGameControl::get_OverlayBaseColor()
{
    return As<PostEffectE>(colourOverlay)->m_DefaultColor;
}

void InGameControl::UpdateEffects(float dt, float realDt)
{
    if (flashEffect)
        As<CurveColorAnimator>(flashEffect)->Update(dt);
    if (waveEffect)
        As<PostEffectD>(waveEffect)->Update(dt);
    if (rampEffect)
        As<PostEffectC>(rampEffect)->Update(dt);
    if (curveEffect)
        As<PostEffectA>(curveEffect)->Update(dt);
    // The point effect runs on the real frame time, but not while paused.
    if (pointEffect && dt > 0.00001f)
        As<PostEffectB>(pointEffect)->Update(realDt);
    // The background's ring grows while it is switched on; one the rig gave no shader was
    // never set up and stays as it is.
    if (Ref<PostEffectF> ring = TarnicCast<PostEffectF>(backgroundExtra.Get());
        ring && VorlaEngine::Object::op_Implicit(ring->m_Material))
        ring->Update(dt);
}

void InGameControl::ResetEffects()
{
    if (colourOverlay)
        colourOverlay->set_enabled(true);
    if (flashEffect)
        As<CurveColorAnimator>(flashEffect)->Stop();
    if (waveEffect)
        As<PostEffectD>(waveEffect)->Stop();
    if (pointEffect)
        As<PostEffectB>(pointEffect)->Stop();
    if (rampEffect)
        As<PostEffectC>(rampEffect)->Stop();
    if (curveEffect)
        As<PostEffectA>(curveEffect)->Stop();
}

// ---------------------------------------------------------------------------------------
// Particle emission

Ref<Transform> InGameControl::PlaceHolder(int32_t holder, float x, float y)
{
    Ref<Transform> t = holderTransforms[holder];
    t->set_localPosition(Vector3(x, y, 100));
    return t;
}

void InGameControl::EmitAt(float x, float y, float angle)
{
    if (lowQuality)
        return;
    PlaceHolder(0, x, y)->set_localEulerAngles(Vector3(angle + 90, 90, 0));
    holderParticles[0][0]->Emit(VorlaEngine::Random::Range(0, 2));
}

void InGameControl::EmitRotated(bool large, bool withSparks, float x, float y, float angle)
{
    const int32_t holder = large ? 2 : 1;
    PlaceHolder(holder, x, y)->set_localRotation(Quaternion::AngleAxis(-angle, Vector3(0, 0, 1)));
    holderParticles[holder][0]->Emit(10);
    if (withSparks && !lowQuality)
        holderParticles[holder][1]->Emit(3);
}

void InGameControl::EmitToward(Vector3 direction, int32_t effectIndex, float x, float y)
{
    const int32_t holder = GetStatics().emitTable[effectIndex];
    Ref<Transform> t = PlaceHolder(holder, x, y);
    float a = Vector3::Angle(referenceDown, direction);
    if (direction.x > 0)
        a = 360 - a;
    t->set_localRotation(Quaternion::AngleAxis(-a, Vector3(0, 0, 1)));
    Ref<VorlaEngine::ParticleSystem> system = holderParticles[holder][0];
    system->set_startRotation(a * 0.017453292f);
    system->Emit(1);
}

void InGameControl::EmitThrottled(float x, float y)
{
    if (throttleCounter != 0) {
        throttleCounter = (throttleCounter + 1) % 10;
        return;
    }
    PlaceHolder(throttledHolder, x, y);
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> systems = holderParticles[throttledHolder];
    systems[0]->Emit(5);
    systems[1]->Emit(10);
    systems[2]->Emit(1);
    if (throttleSound) {
        GameManager::PlaySound(0, 248);
        throttleSound = false;
    } else {
        throttleSound = true;
    }
    throttleCounter = (throttleCounter + 1) % 10;
}

void InGameControl::EmitOriented(float x, float y, Quaternion rotation)
{
    PlaceHolder(8, x, y)->set_localRotation(rotation * GetStatics().lookDown);
    holderParticles[8][0]->Emit(5);
}

Ref<Actor> InGameControl::GetPooledObject(int32_t i)
{
    Ref<Actor> e = keptEffects[i];
    if (!e || !e->IsActive())
        InGameSystem::GetStatics().effectPool->SpawnAt(GetStatics().keptEffectPrefabs[i], 0, 0, 0);
    return e;
}

} // namespace Game::InGame

using Game::InGame::InGameControl;

TARNIC_DEFINE_DELEGATE(Game::InGame::InGameControl::ExtractPlanesHandler, "Game.InGame",
                       "InGameControl/ExtractPlanesHandler")

TARNIC_DEFINE_CLASS(Game::InGame::InGameControl, "Game.InGame", "InGameControl", [](TarnicClassBuilder& b) {
    typedef InGameControl::Statics S;
    typedef InGameControl C;
    b.Statics<S>();
    b.StaticConstructor(&InGameControl::StaticConstructor);
    TARNIC_STATIC_FIELD(b, S, keptEffectPrefabs);
    TARNIC_STATIC_FIELD(b, S, cullingScale);
    TARNIC_STATIC_FIELD(b, S, cullingEyeOffset);
    TARNIC_STATIC_FIELD(b, S, cullingProjection);
    TARNIC_STATIC_FIELD(b, S, lookDown);
    TARNIC_STATIC_FIELD(b, S, emitTable);
    TARNIC_FIELD(b, C, referenceDown);
    TARNIC_FIELD(b, C, camerasReady);
    TARNIC_FIELD(b, C, renderTexture);
    TARNIC_FIELD(b, C, stageRoot);
    TARNIC_FIELD(b, C, fieldCamera);
    TARNIC_FIELD(b, C, backgroundCamera);
    TARNIC_FIELD(b, C, effectCamera);
    TARNIC_FIELD(b, C, compositeCamera);
    TARNIC_FIELD(b, C, fieldCameraTransform);
    TARNIC_FIELD(b, C, backgroundCameraTransform);
    TARNIC_FIELD(b, C, effectCameraTransform);
    TARNIC_FIELD(b, C, fieldCameraHeight);
    TARNIC_FIELD(b, C, backgroundCameraHeight);
    TARNIC_FIELD(b, C, stagePosition);
    TARNIC_FIELD(b, C, stageRotation);
    TARNIC_FIELD(b, C, stagePositionOffset);
    TARNIC_FIELD(b, C, stageRotationOffset);
    TARNIC_FIELD(b, C, viewOffset);
    TARNIC_FIELD(b, C, shakeOffset);
    TARNIC_FIELD(b, C, spriteShadowsOn);
    TARNIC_FIELD(b, C, cameraMovesVertically);
    TARNIC_FIELD(b, C, voiceBlocked);
    TARNIC_FIELD(b, C, defeatVoiceBlocked);
    TARNIC_FIELD(b, C, lowQuality);
    TARNIC_FIELD(b, C, screenMargins);
    TARNIC_FIELD(b, C, paused);
    TARNIC_FIELD(b, C, pauseAllowed);
    TARNIC_FIELD(b, C, state);
    TARNIC_FIELD(b, C, clearingBullets);
    TARNIC_FIELD(b, C, clearTimer);
    TARNIC_FIELD(b, C, holderCount);
    TARNIC_FIELD(b, C, holderParticles);
    TARNIC_FIELD(b, C, holderTransforms);
    TARNIC_FIELD(b, C, holderParticleCounts);
    TARNIC_FIELD(b, C, keptEffects);
    TARNIC_FIELD(b, C, loadFrames);
    TARNIC_FIELD(b, C, throttleCounter);
    TARNIC_FIELD(b, C, throttleSound);
    TARNIC_FIELD(b, C, throttledHolder);
    TARNIC_FIELD(b, C, clockRunning);
    TARNIC_FIELD(b, C, clockTime);
    TARNIC_FIELD(b, C, shaking);
    TARNIC_FIELD(b, C, shakeRetimer);
    TARNIC_FIELD(b, C, shakeRemaining);
    TARNIC_FIELD(b, C, shakeAmplitude);
    TARNIC_FIELD(b, C, colourOverlay);
    TARNIC_FIELD(b, C, flashEffect);
    TARNIC_FIELD(b, C, waveEffect);
    TARNIC_FIELD(b, C, pointEffect);
    TARNIC_FIELD(b, C, rampEffect);
    TARNIC_FIELD(b, C, curveEffect);
    TARNIC_FIELD(b, C, backgroundExtra);
    TARNIC_FIELD(b, C, pointEffectActive);
    TARNIC_FIELD(b, C, frustumPlanes);
    TARNIC_FIELD(b, C, sidePlanes);
    TARNIC_FIELD(b, C, followFactor);
    TARNIC_FIELD(b, C, followElapsed);
    TARNIC_FIELD(b, C, followDuration);
    TARNIC_FIELD(b, C, followStart);
    TARNIC_FIELD(b, C, followTarget);
    TARNIC_FIELD(b, C, lastFollowX);
    TARNIC_FIELD(b, C, extractPlanes);
    TARNIC_FIELD(b, C, effectsOff);
    b.Field("cameraDistanceOffset", &C::m_CameraDistanceOffset);
    TarnicAddConstructor<InGameControl>(b);
    TARNIC_METHOD(b, C, WorldToScreen);
    TARNIC_METHOD(b, C, WorldToViewport);
    TARNIC_METHOD(b, C, ViewportToWorld);
    TARNIC_METHOD(b, C, IsOffScreen);
    TARNIC_METHOD(b, C, UpdateCamera);
    TARNIC_METHOD(b, C, SetStagePose);
    TARNIC_METHOD(b, C, SetFollowFactor);
    TARNIC_METHOD(b, C, SetupRenderTexture);
    TARNIC_METHOD(b, C, SetupCameras);
    TARNIC_METHOD(b, C, ReleaseCameras);
    TARNIC_METHOD(b, C, Update);
    TARNIC_METHOD(b, C, BeginStage);
    TARNIC_METHOD(b, C, BeginPlay);
    TARNIC_METHOD(b, C, StageClear);
    TARNIC_METHOD(b, C, GameOver);
    TARNIC_METHOD(b, C, ProceedFromResults);
    TARNIC_METHOD(b, C, ReturnToTitle);
    TARNIC_METHOD(b, C, ResumeFromMenu);
    TARNIC_METHOD(b, C, TryPause);
    TARNIC_METHOD(b, C, ClosePauseMenu);
    TARNIC_METHOD(b, C, SetPauseLock);
    TARNIC_METHOD(b, C, IsPlaying);
    TARNIC_METHOD(b, C, get_IsPaused);
    TARNIC_METHOD(b, C, get_PauseAllowed);
})
