// Game.InGame.BossD: stage 4's boss, a floating body that sways, spins a ring and commands
// six satellite drones it takes from the enemy pool (row 59) through ISatellite. Its
// programme is five steps on an action queue: the opening (satellites launched, the flare
// fades in, the intro effect, music and gauge, then the satellites' entry), the endless
// attack loop picking formation patterns (stage 0: 1-4, stage 1: 5-8, stage 2: 9 with the
// final gun), the attack applying one, the regroup after a lost stage and the long defeat.
// While active it turns the stage light and has the world camera clear to its colour.
//
// The boss and its satellites stand in a fight frame under the stage root: the boss's entry
// position and the satellites' formation points are the frame's local coordinates. The
// formations span x -400..400 around the boss and stand 260 over it (toward the background
// camera); the camera (60 degrees, the screen's 375:667) shows a half-width of 0.325 times the
// depth, so at full size no depth short of the far clip holds them. The frame is therefore
// scaled by 0.45 (the prefabs draw the boss's body and the satellites' hulls larger to match)
// and stands so that the boss is 760 under the camera and the satellites' plane 643: their
// widest points (the circuit's outer shooters) reach 0.86 of the half-width, and the
// formations' span (z -1150..-250) lies from a third under the view's middle to three
// quarters up, the boss in the upper half. Placed in the world, 480 behind the course's start,
// it was never in view; in an unscaled frame the satellites stood off the view's sides.
//
// The satellites are kept by their pool ids: an entry the pool gave nothing for, or whose
// satellite has died, counts as idle and gets no order. Main thread only.
#pragma once

#include "Game/InGame/enemies/base/ISatellite.h"
#include "Game/InGame/enemies/bosses/BossBase.h"
#include "Game/framework/actors/ObjectId.h"
#include "Game/framework/script/ActionQueue.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"

namespace VorlaEngine {
class LensFlare;
} // namespace VorlaEngine

namespace Game {
class NoiseWobble;
} // namespace Game

namespace Game::InGame {

class EnemyBehaviour046;

class BossD final : public BossBase, public virtual ISatelliteHost
{
    TARNIC_CLASS_WITH_CTORS(BossD, BossBase)

    static constexpr int32_t kSatelliteRow = 59;
    static constexpr int32_t kSatelliteCount = 6;
    static constexpr float kFinalGunDelay = 1.5000299f;
    // The longest the opening waits on its intro effect (its flare fades back over 1.8 s).
    static constexpr float kIntroWait = 3.0f;
    // The fight frame's place and scale under the stage root.
    static constexpr float kFrameScale = 0.45f;
    static constexpr float kFrameHeight = -885.8127f;
    static constexpr float kFrameAhead = 396.0f;

    struct Statics
    {
        VorlaEngine::Color ScreenTint;
        VorlaEngine::Vector3 SinkTarget;
        Ref<Array<VorlaEngine::Vector3>> DefeatOffsets;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    BossD();

    void OnInit() override;
    void OnActivate(int32_t order) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t index, float dt) override;
    void OnDestroyed(int32_t attacker) override;
    int32_t GetStageTotal() override { return StageCount; }
    int32_t GetHostStageIndex() override { return StageIndex; }

    bool AllSatellitesIdle();
    bool AnySatelliteBusy() { return !AllSatellitesIdle(); }
    void SetPattern(int32_t pattern);

    bool AttackLoop(float dt);
    bool Opening(float dt);
    bool Regroup(float dt);
    bool Attack(float dt);
    bool Defeat(float dt);

    VorlaEngine::Vector3 IdleWobbleScale;
    VorlaEngine::Vector3 FinalWobbleScale;
    float IdleWobbleSpeed;
    float FinalWobbleSpeed;
    VorlaEngine::Quaternion FinalTilt;
    Ref<VorlaEngine::Transform> Body;
    Ref<VorlaEngine::Transform> Model;
    Ref<VorlaEngine::Transform> Frame;
    Ref<VorlaEngine::Transform> Spinner;
    Ref<VorlaEngine::LensFlare> Flare;
    Ref<ActionQueue> Queue;
    Ref<Array<ObjectId>> Satellites;
    Ref<EnemyBehaviour046> FinalGun;
    Ref<NoiseWobble> BodyWobble;
    Ref<NoiseWobble> FrameWobble;
    VorlaEngine::Vector3 SwayVelocity;
    VorlaEngine::Vector3 SwayAngles;
    VorlaEngine::Vector3 SwayTarget;
    VorlaEngine::Vector3 SwaySmoothVelocity;
    float Yaw;
    float YawSpeed;
    float YawTarget;
    float YawSmoothVelocity;
    VorlaEngine::Color FlareColour;
    VorlaEngine::Color FlareFlashColour;
    int32_t Phase;
    float StepTime;
    float BurstTimer;
    int32_t Pattern;
    int32_t PatternIndex;
    float SpinAngle;
    float SpinSpeed;
    float SpinSmoothVelocity;
    int32_t AttackCount;
    VorlaEngine::Quaternion SavedModelRotation;
    VorlaEngine::Quaternion SavedLightRotation;
    Ref<Array<Ref<ActionQueue::Step>>> StepTable;
    Ref<Array<int32_t>> PatternsStage0;
    Ref<Array<int32_t>> PatternsStage1;
    Ref<Actor> IntroEffect;
    Ref<Actor> DefeatEffect;
    int32_t BurstCount;
    VorlaEngine::Vector3 SinkStart;
    float SinkTime;
    VorlaEngine::Vector3 DefeatSpin;
    // Made at the first activation under a stage root; goes with the stage root.
    Ref<VorlaEngine::Transform> FightFrame;

private:
    // Puts the fight frame under the stage root and this boss in it (nothing without a root).
    void EnterFightFrame();
    // The live satellite of entry i, or null (never spawned, or dead since).
    ISatellite* SatelliteAt(int32_t i);
    void LaunchSatellites(bool enter);
    void OrderAll(int32_t step);
    void DestroySatellites(int32_t attacker);
    void ReleaseSatellites();
    void ReduceSway();
    void EaseSpin(float target, float smooth, float limit, float dt);
};

} // namespace Game::InGame
