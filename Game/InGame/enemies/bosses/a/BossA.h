// Game.InGame.BossA: stage 1's boss, a two-stage boss of the world view: a body with two wings
// and two propellers on a tiltable chassis. Its fight is a script of steps on its action
// queue (the step pushed last runs first): the entry (entry path, park under the camera rig,
// approach path, fight start), a planning step that pushes waves of volley, alternating shots
// and lunge during the first stage, a settle and a never-ending sweep in the second, and the
// defeat's chain of explosions before the stage clear. The behaviours on its parts fire the
// bullets; the boss only commands them.
//
// [SECTION] lifecycle: OnInit, OnActivate, OnDeactivate, OnUpdate, OnDestroyed (BossA.cpp)
// [SECTION] entry and paths: OnPathPoint, StepPlan, StepEntry, StepDefeat (BossA.cpp)
// [SECTION] attack steps: StepVolley, StepDive, StepShots, StepLunge, StepSweep, StepSettle
//           (BossASteps.cpp)
//
// Rules: the prefab must give the transforms, both paths, six splash effects, at least three
// parts (core, then the wings at 1 and 2) and two behaviours of each attack kind; a missing
// one is the null-reference or index error where it is first used. Arrays are made once at
// OnInit; a frame allocates nothing. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/bosses/BossBase.h"
#include "Game/InGame/stage/FloatTweens.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/framework/script/ActionQueue.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class ParticleSystem;
class Transform;
} // namespace VorlaEngine

namespace Game {
class NoiseWobble;
} // namespace Game

namespace Game::InGame {

class EnemyBehaviour001;
class EnemyBehaviour003;
class EnemyBehaviour004;
class EnemyBehaviour005;
class EnemyBehaviour006;
class EnemyBehaviour007;
class EnemyBehaviour008;
class MovePathPoint;

class BossA final : public BossBase
{
    TARNIC_CLASS_WITH_CTORS(BossA, BossBase)

public:
    using Vector3 = VorlaEngine::Vector3;

    static constexpr int32_t kStepCount = 9;
    static constexpr int32_t kSplashCount = 6;
    static constexpr float kPathSpeed = 600.0f;
    static constexpr float kStill = 1e-5f;
    static constexpr float kEntryPause = 4.17f;
    static constexpr float kFightOpen = 1.5f;
    static constexpr float kEngineDelay = 2.4f;
    static constexpr float kSinkDuration = 4.00008f;
    static constexpr float kFirstBurstWait = 0.016667f;
    static constexpr float kBurstWait = 0.133336f;
    static constexpr float kFlashWait = 0.33334f;
    static constexpr int32_t kBursts = 20;
    // Display-pool row of the boss warning; effect-pool rows of the explosions.
    static constexpr int32_t kWarningDisplay = 1;
    static constexpr int32_t kWingEffect = 6;
    static constexpr int32_t kExplosionSmall = 4;
    static constexpr int32_t kExplosionLarge = 5;

    struct Statics
    {
        Vector3 ParkPosition;
        Vector3 SweepPointA;
        Vector3 SweepPointB;
        Vector3 SweepPointC;
        Vector3 SinkPosition;
        Vector3 SinkSpin;
        Ref<Array<Vector3>> RingOffsets;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    BossA();

    void OnInit() override;
    void OnActivate(int32_t index) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t index, float dt) override;
    void OnDestroyed(int32_t attacker) override;
    int32_t GetStageTotal() override { return 2; }

    float OnPathPoint(Ref<MovePath> path, Ref<System::Object> point, int32_t index, float progress);

    bool StepPlan(float dt);
    bool StepEntry(float dt);
    bool StepVolley(float dt);
    bool StepDive(float dt);
    bool StepShots(float dt);
    bool StepLunge(float dt);
    bool StepSweep(float dt);
    bool StepSettle(float dt);
    bool StepDefeat(float dt);

    // Prefab references, in declaration order.
    Ref<VorlaEngine::Transform> Body;
    Ref<VorlaEngine::Transform> Chassis;
    Ref<VorlaEngine::Transform> LeftWing;
    Ref<VorlaEngine::Transform> RightWing;
    Ref<VorlaEngine::Transform> LeftPropeller;
    Ref<VorlaEngine::Transform> RightPropeller;
    Ref<MovePath> EntryPath;
    Ref<MovePath> ApproachPath;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> SplashEffects;
    // The point settings the two paths hand to OnPathPoint (a point's at its index).
    Ref<Array<Ref<MovePathPoint>>> EntryPoints;
    Ref<Array<Ref<MovePathPoint>>> ApproachPoints;

    Ref<Array<Ref<EnemyBehaviour005>>> Behaviours005;
    Ref<Array<Ref<EnemyBehaviour008>>> Behaviours008;
    Ref<Array<Ref<EnemyBehaviour004>>> Behaviours004;
    Ref<Array<Ref<EnemyBehaviour007>>> Behaviours007;
    Ref<Array<Ref<EnemyBehaviour006>>> Behaviours006;
    Ref<Array<Ref<EnemyBehaviour001>>> Behaviours001;
    Ref<Array<Ref<EnemyBehaviour003>>> Behaviours003;
    Ref<ActionQueue> Actions;
    Ref<NoiseWobble> BodyWobble;
    Ref<NoiseWobble> LeftPropellerWobble;
    Ref<NoiseWobble> RightPropellerWobble;
    Vector3 Offset;
    Vector3 SavedLeftWing;
    Vector3 SavedRightWing;
    Vector3 LastBodyWobble;
    float Roll;
    float RollVelocity;
    float SetupPitch;
    float Pitch;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> AllParticles;
    int32_t ParticleCount;
    int32_t WaveCount;
    int32_t StepPhase;
    float StepTimer;
    float StepWait;
    Ref<Array<Ref<ActionQueue::Step>>> Steps;
    float SpeedFactor;
    float PathDistance;
    TimedTween SpeedTween;
    DeltaTween ProgressTween;
    bool SplashStopped;
    MovePath::Cursor Cursor;
    int32_t ShotIndex;
    int32_t ShotCount;
    Vector3 LungeFrom;
    Vector3 LungeTo;
    Ref<Array<Vector3>> WingFrom;
    Ref<Array<Vector3>> WingTo;
    Vector3 SweepFrom;
    Vector3 SweepTo;
    bool SweepSide;
    bool SweepFired;
    Vector3 SettleTarget;
    Vector3 SettleVelocity;
    int32_t ExplosionCount;
    Ref<Actor> FlashObject;
    Vector3 SinkFrom;
    float SinkDuration;
    Vector3 SpinRate;

private:
    // The sweep's targets on the current side: x negated when SweepSide is false.
    Vector3 Mirrored(Vector3 v) const { return SweepSide ? v : Vector3(-v.x, v.y, v.z); }
    // Follows `path` at the path speed to distance StepTimer x 600; Offset takes the cursor.
    void FollowPath(Ref<MovePath> path);
    void PlayAllParticles();
    void RestartParticlesInWorld();
    void StopAllParticles();
    // A burst of two explosions around the body (the first also throws debris).
    void ExplosionBurst();
    // The in-game control's pooled object i, or null when the control cannot give one.
    Ref<Actor> PooledFlash(int32_t i);
    static bool IsFinished(const Ref<Actor>& flash);
    bool ReducedEffects();
};

} // namespace Game::InGame
