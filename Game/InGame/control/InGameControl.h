// Game.InGame.InGameControl: the single controller of a stage in play. It runs the stage's
// state machine (states below), the pause button, the per-frame update order, and the view:
// the 640 x 1136 virtual screen (origin at the centre), the four cameras of the rig, the
// sideways view scroll that follows the player, the culling planes and the render texture
// the three scene cameras draw into.
//
// Rules: made once by the in-game hub at boot and kept until shut-down; main thread only.
// Every required object (rig, cameras, pools, the root manager) is used without fallback: a
// missing one raises the null-reference error. Play time is the fixed step's.
//
// States: 0 stage start (banner), 1 unused, 2 playing, 3 cleared, 4 game over, 5 results,
// 6-10 the stage-loading path (never entered by this class), 11 to the title, 12 restart,
// 13 to the ending, 14 left.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Matrix4x4.h"
#include "Scripting/VorlaEngine/math/Plane.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Behaviour;
class Camera;
class ParticleSystem;
class RenderTexture;
class Transform;
} // namespace VorlaEngine

namespace Game {
class Actor;
class PostEffect;
class PostEffectB;
class PostEffectD;
} // namespace Game

namespace Game::InGame {

class InGameControl final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(InGameControl, System::Object)

public:
    // The engine's plane extraction: fills six planes from a projection-view matrix.
    class ExtractPlanesHandler : public System::DelegateOf<void(Ref<Array<VorlaEngine::Plane>>, VorlaEngine::Matrix4x4)>
    {
        TARNIC_DELEGATE(ExtractPlanesHandler, void(Ref<Array<VorlaEngine::Plane>>, VorlaEngine::Matrix4x4))
    };

    enum State : int32_t
    {
        kStageStart = 0,
        kPlaying = 2,
        kCleared = 3,
        kGameOver = 4,
        kResults = 5,
        kLoadNext = 6,
        kFreeMemory = 7,
        kAfterFree = 8,
        kPrepareStage = 9,
        kSettle = 10,
        kToTitle = 11,
        kRestart = 12,
        kToEnding = 13,
        kLeft = 14,
    };

    static constexpr float kVirtualHalfWidth = 320.0f;
    static constexpr float kVirtualHalfHeight = 568.0f;
    static constexpr float kScreenAspect = 0.5625f;
    // The pause button's centre on the virtual screen and its touch radius.
    static constexpr float kPauseButtonX = 230.0f;
    static constexpr float kPauseButtonY = 503.0f;
    static constexpr float kPauseButtonRadius = 45.0f;
    // Sorting-layer ids of the status bar: over the pause display, and in play.
    static constexpr int32_t kStatusBarOverLayer = static_cast<int32_t>(0xCFEF4BCBu);
    static constexpr int32_t kStatusBarPlayLayer = 0x6AD0AF09;
    // Display-pool prefabs: stage-clear display, game-over display, stage-start banner,
    // resume countdown.
    static constexpr int32_t kClearDisplay = 3;
    static constexpr int32_t kGameOverDisplay = 4;
    static constexpr int32_t kStartBanner = 5;
    static constexpr int32_t kResumeCountdown = 6;
    static constexpr int32_t kLastStage = 5;
    static constexpr int32_t kInGameScene = 4;
    static constexpr int32_t kTitleScene = 2;
    static constexpr int32_t kEndingScene = 10;
    static constexpr int32_t kSettleFrames = 30;
    static constexpr const char* kRigTag = "CameraRig";
    static constexpr const char* kQualityKeyword = "_VORLA_QUALITY";
    static constexpr const char* kParticleHolderList = "InGame/ParticleHolders";

    struct Statics
    {
        Ref<Array<int32_t>> keptEffectPrefabs; // 5
        VorlaEngine::Vector3 cullingScale;
        VorlaEngine::Vector3 cullingEyeOffset;
        VorlaEngine::Matrix4x4 cullingProjection;
        VorlaEngine::Quaternion lookDown;
        Ref<Array<int32_t>> emitTable; // 5
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    InGameControl();

    // Lifecycle (called by the hub).
    void Initialize();
    void Release();
    void SetupCameras();
    void ReleaseCameras();
    void Update(float dt, float realDt);
    void BeginStage();

    // State changes from outside.
    void BeginPlay(bool withTransition);
    void StageClear();
    void GameOver();
    void ProceedFromResults();
    void ReturnToTitle();
    void ResumeFromMenu();
    bool TryPause();
    bool ClosePauseMenu(bool withCountdown);
    void SetPauseLock(bool allowed);
    void ResetStage();
    void RestartStage();

    bool IsPlaying() const { return state == kPlaying; }
    bool get_IsPaused() const { return paused; }
    bool get_PauseAllowed() const { return pauseAllowed; }
    bool get_IsClearingBullets() const { return clearingBullets; }

    // Shake of the background camera (the playfield camera stays still).
    void Shake(bool withHud, float duration, float amplitude);
    void UpdateShake(float dt);
    bool get_IsShaking() const { return shaking; }
    // The fight clock: every call restarts it at 0; it runs with game time.
    void SetClockRunning(bool run);
    bool get_ClockRunning() const { return clockRunning; }
    float get_ClockTime() const { return clockTime; }
    // Opens the 1 s clearing window and clears every live projectile through the pool.
    void ClearBullets(int32_t mode, int32_t param);

    // Screen effects, forwarded to the effect components of the cameras.
    void SetScreenColor(VorlaEngine::Color c);
    VorlaEngine::Color get_ScreenColor();
    void StartScreenEffect(VorlaEngine::Vector3 p);
    void StartScreenWave(VorlaEngine::Vector3 p, float strength);
    void BeginPointEffect(VorlaEngine::Vector3 p);
    void EndPointEffect(VorlaEngine::Vector3 p);
    bool get_IsPointEffectActive() const { return pointEffectActive; }
    float get_PointEffectValue();
    void SetEffectCurve(int32_t value, int32_t index);
    bool IsEffectEnabled();
    float get_RampValue();
    void SetEffectParams(float a, float b);
    void SetBehaviourEnabled(bool on);
    bool IsBackgroundExtraEnabled();
    Ref<PostEffectD> get_WaveEffect();
    Ref<PostEffectB> get_PointEffect();
    void set_OverlayEnabled(bool on);
    bool get_OverlayEnabled();
    VorlaEngine::Color get_OverlayBaseColor();
    // The per-frame step of the timed effects; the point effect takes the real frame time.
    void UpdateEffects(float dt, float realDt);
    void ResetEffects();

    // Particle emission from the preloaded holders.
    void EmitAt(float x, float y, float angle);
    void EmitRotated(bool large, bool withSparks, float x, float y, float angle);
    void EmitToward(VorlaEngine::Vector3 direction, int32_t effectIndex, float x, float y);
    void EmitThrottled(float x, float y);
    void EmitOriented(float x, float y, VorlaEngine::Quaternion rotation);
    // Kept effect i of the effect pool, reactivated when idle.
    Ref<Actor> GetPooledObject(int32_t i);
    // Finds the six effect components on the cameras and binds the kept effects.
    void BindEffects();

    // The virtual screen and the cameras.
    static VorlaEngine::Vector3 WorldToScreen(Ref<VorlaEngine::Camera> cam, VorlaEngine::Vector3 p);
    VorlaEngine::Vector3 WorldToViewport(VorlaEngine::Vector3 p);
    VorlaEngine::Vector3 ViewportToWorld(VorlaEngine::Vector3 screen);
    bool IsOffScreen(VorlaEngine::Vector3 p);
    void UpdateCamera(float x);
    void SetStagePose(VorlaEngine::Vector3 position, VorlaEngine::Quaternion rotation);
    void SetFollowFactor(float value, float duration, float elapsed);
    void SetupRenderTexture();
    // The left and right edges of the centred 9:16 area from the current screen size.
    void UpdateScreenMargins();

    // The millisecond of the wall clock that seeds every stage; tests replace it.
    typedef int32_t (*SeedSource)();
    static void SetSeedSource(SeedSource source);
    static int32_t SeedMillisecond();

    // Fields in declaration order.
    VorlaEngine::Vector3 referenceDown;
    bool camerasReady;
    Ref<VorlaEngine::RenderTexture> renderTexture;
    Ref<VorlaEngine::Transform> stageRoot;
    Ref<VorlaEngine::Camera> fieldCamera;
    Ref<VorlaEngine::Camera> backgroundCamera;
    Ref<VorlaEngine::Camera> effectCamera;
    Ref<VorlaEngine::Camera> compositeCamera;
    Ref<VorlaEngine::Transform> fieldCameraTransform;
    Ref<VorlaEngine::Transform> backgroundCameraTransform;
    Ref<VorlaEngine::Transform> effectCameraTransform;
    float fieldCameraHeight;
    float backgroundCameraHeight;
    VorlaEngine::Vector3 stagePosition;
    VorlaEngine::Quaternion stageRotation;
    VorlaEngine::Vector3 stagePositionOffset;
    VorlaEngine::Quaternion stageRotationOffset;
    VorlaEngine::Vector3 viewOffset;
    VorlaEngine::Vector3 shakeOffset;
    bool spriteShadowsOn;
    bool cameraMovesVertically;
    bool voiceBlocked;
    bool defeatVoiceBlocked;
    bool lowQuality;
    VorlaEngine::Vector2 screenMargins;
    bool paused;
    bool pauseAllowed;
    int32_t state;
    bool clearingBullets;
    float clearTimer;
    int32_t holderCount;
    Ref<Array<Ref<Array<Ref<VorlaEngine::ParticleSystem>>>>> holderParticles;
    Ref<Array<Ref<VorlaEngine::Transform>>> holderTransforms;
    Ref<Array<int32_t>> holderParticleCounts;
    Ref<Array<Ref<Actor>>> keptEffects;
    int32_t loadFrames;
    int32_t throttleCounter;
    bool throttleSound;
    int32_t throttledHolder;
    bool clockRunning;
    float clockTime;
    bool shaking;
    float shakeRetimer;
    float shakeRemaining;
    float shakeAmplitude;
    Ref<PostEffect> colourOverlay;
    Ref<PostEffect> flashEffect;
    Ref<PostEffect> waveEffect;
    Ref<PostEffect> pointEffect;
    Ref<PostEffect> rampEffect;
    Ref<PostEffect> curveEffect;
    Ref<VorlaEngine::Behaviour> backgroundExtra;
    bool pointEffectActive;
    Ref<Array<VorlaEngine::Plane>> frustumPlanes;
    Ref<Array<VorlaEngine::Plane>> sidePlanes;
    float followFactor;
    float followElapsed;
    float followDuration;
    float followStart;
    float followTarget;
    float lastFollowX;
    Ref<ExtractPlanesHandler> extractPlanes;
    // Not the save data's effects switch: name plates, item glow and optional effects off.
    bool effectsOff;
    // Added to the depth-scale distance of the hit boxes.
    float m_CameraDistanceOffset;

private:
    void UpdateState(float dt, float realDt);
    void CheckPauseButton();
    void PlacePlayerAtEntry();
    void TakeEffectsSwitch();
    void SpawnDisplay(int32_t prefab);
    void SaveResult(bool withBest);
    Ref<VorlaEngine::Transform> PlaceHolder(int32_t holder, float x, float y);
};

} // namespace Game::InGame
