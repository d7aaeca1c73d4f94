// Game.InGame.BossI: a mid-stage boss that flies in along its entry path while the whole view
// rolls over by 115 degrees, hovers on three layered noise wobbles and repeats a cycle of
// five attack steps until it is destroyed or its fight clock runs out; then the view rolls
// back to level before the boss goes.
//
// Steps (a stack on the action queue): 0 the cycle driver (PushCycle), 1 entry, 2 escape,
// 3-7 attack steps 1-5 (BossISteps.cpp), 8 destroy. PushCycle as step 0 pushes the next
// cycle above itself and stays, so the stack holds one driver however many cycles run.
// The view roll is written to the in-game control's stage rotation offset every frame:
// roll x (1 + viewOffset.x / 6900) about the forward axis.
// Rules: the prefab gives the model, core and float transforms, the two arm pivots and the
// entry path (a null-reference error at Reset without them); a missing particle slot is
// skipped (logged once at entry point 2), a missing gun is idle. Main thread only; a frame
// allocates nothing.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/bosses/BossBase.h"
#include "Game/InGame/stage/IPlacedEnemy.h"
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

class EnemyBehaviour102;
class MovePathPoint;
class EnemyBehaviour103;
class EnemyBehaviour104;
class EnemyBehaviour105;
class EnemyBehaviour106;
class EnemyBehaviour107;
class EnemyBehaviour108;

// Also a placement enemy, so that a stage's placement records can bring it in; it keeps
// none of the record's data (its own entry path moves it).
class BossI final : public BossBase, public virtual IPlacedEnemy
{
    TARNIC_CLASS_WITH_CTORS(BossI, BossBase)

public:
    using Vector3 = VorlaEngine::Vector3;
    static constexpr int32_t kStepCount = 9;
    static constexpr int32_t kDriver = 0;
    static constexpr int32_t kEntry = 1;
    static constexpr int32_t kEscape = 2;
    static constexpr int32_t kAttack1 = 3;
    static constexpr int32_t kDestroy = 8;
    static constexpr int32_t kParticleSlots = 6;
    // Set once the wreck's final explosion has played.
    static constexpr int32_t kFinalExploded = 0x40;
    static constexpr float kRollTarget = 115.0f;
    static constexpr float kRollTime = 2.0f;
    static constexpr float kEntryTime = 2.0f;
    static constexpr float kEscapeTime = 1.5f;
    static constexpr float kEscapeClimb = 900.0f;
    static constexpr float kWreckRise = 80.0f;
    static constexpr float kWreckRiseTime = 1.93f;
    static constexpr float kBurstInterval = 0.133336f;
    static constexpr float kLateBurstInterval = 0.66668f;
    static constexpr int32_t kLateBursts = 17;
    // Effect-pool rows: the blown-off part, the small and large explosions.
    static constexpr int32_t kPartEffect = 6;
    static constexpr int32_t kSmallExplosion = 4;
    static constexpr int32_t kLargeExplosion = 5;

    struct Statics
    {
        Ref<Array<Vector3>> HoverTargets;
        Ref<Array<Vector3>> ExplosionOffsets;
        Vector3 WreckSpin;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    BossI();

    void OnInit() override { Setup(); }
    void OnActivate(int32_t) override { Reset(); }
    bool OnUpdate(int32_t index, float dt) override { return UpdateBoss(index, dt); }
    void OnDestroyed(int32_t) override { Finish(); }
    bool OnTimeLimit(float clock, float limit) override;

    bool ApplyEntry(Ref<Array<uint8_t>>, int32_t) override { return true; }
    bool StartMovement(Ref<Array<uint8_t>>, int32_t, Ref<System::Object>) override { return true; }
    int32_t SetupGun(int32_t, bool, Ref<Array<uint8_t>>, int32_t, int32_t) override { return 0; }

    void Setup();
    void Reset();
    bool UpdateBoss(int32_t index, float dt);
    void Finish();
    float OnPathPoint(Ref<MovePath> path, Ref<System::Object> tag, int32_t index, float t);
    bool PushCycle(float dt);
    void SetHover(Vector3 target, float speed, float smoothTime);
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> get_ParticleSlots() { return ParticleSlots; }
    // The roll written to the stage this frame: roll angle scaled by the view offset.
    float ViewRoll() const;

    bool StepEntry(float dt);
    bool StepEscape(float dt);
    bool StepDestroy(float dt);
    bool StepAttack1(float dt);
    bool StepAttack2(float dt);
    bool StepAttack3(float dt);
    bool StepAttack4(float dt);
    bool StepAttack5(float dt);

    // Prefab references.
    Ref<VorlaEngine::Transform> Model;
    Ref<VorlaEngine::Transform> CoreTransform;
    Ref<VorlaEngine::Transform> FloatTransformC;
    Ref<VorlaEngine::Transform> FloatTransformB;
    Ref<VorlaEngine::Transform> ArmPivot1;
    Ref<VorlaEngine::Transform> ArmPivot2;
    Ref<MovePath> EntryPath;
    // The settings of the entry path's points, one per point (points 1 and 2 marked active).
    Ref<Array<Ref<MovePathPoint>>> EntryPoints;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> ParticleSlots;
    // Fields in declaration order.
    Ref<Array<Ref<EnemyBehaviour102>>> AimingGuns;
    Ref<Array<Ref<EnemyBehaviour105>>> PartnerGuns;
    Ref<Array<Ref<EnemyBehaviour103>>> PairAGuns;
    Ref<Array<Ref<EnemyBehaviour104>>> PairBGuns;
    Ref<Array<Ref<EnemyBehaviour107>>> ArmGuns;
    Ref<Array<Ref<EnemyBehaviour108>>> DiveGuns;
    Ref<Array<Ref<EnemyBehaviour106>>> LastGuns;
    Ref<ActionQueue> Queue;
    Ref<NoiseWobble> WobbleA;
    Ref<NoiseWobble> WobbleB;
    Ref<NoiseWobble> WobbleC;
    Vector3 BasePosition;
    Vector3 HoverVelocity;
    Vector3 HoverTarget;
    float HoverSmoothTime;
    int32_t StepState;
    float StepTimer;
    int32_t CycleCount;
    float EscapeStartHeight;
    float ArmAngle;
    MovePath::Cursor PathCursor;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> ParticleSystems;
    int32_t ParticleCount;
    bool RollActive;
    float RollTime;
    float RollStart;
    float RollTarget;
    float RollAngle;
    Ref<Array<Ref<ActionQueue::Step>>> Steps;
    float DiveVelocity;
    int32_t ExplosionCount;
    Vector3 WreckSpin;
    bool MissingSlotReported;

private:
    void StartRoll(float target);
    void UpdateRoll(float dt);
    void BlowOff(int32_t part, VorlaEngine::Quaternion rotation);
    void Burst();
    // The aim pass of the attack steps: toward the player (steps 1, 2, 4) or the stored facing.
    void AimGuns(bool atPlayer, float dt);
    // The common shape of attack steps 1, 2 and 5 (state 0 pose, 1 wind-up, 2 recover).
    bool RunAttack(int32_t step, float dt);
    void FireAttack(int32_t step, float rest);
    bool WatchedBusy(int32_t step);
    void SetArms(float angle);
};

} // namespace Game::InGame
