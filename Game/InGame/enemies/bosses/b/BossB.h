// Game.InGame.BossB: stage 2's boss, a three-stage boss of the world view under the camera
// rig: a body with two propellers and two covers that swing open, a container it carries and
// drops at the first stage's fall, two groups of spray emitters and two looks it swaps. Its
// fight is a script of steps on its action queue (the step pushed last runs first): the entry
// (landing at height 0), a planning step at the bottom that pushes the waves (four steps in
// two alternating orders in stage 0, five in stage 1, one endless step in stage 2), the
// transformation after stage 0 and the defeat's two chains of explosions before the stage
// clear. The behaviours on its parts fire the bullets; the boss only commands them.
//
// [SECTION] lifecycle, entry, transformation, defeat: BossB.cpp
// [SECTION] attack steps: StepSalvo ... StepLastStand (BossBSteps.cpp)
//
// Behaviours are found at OnInit among the EnemyBehaviour components of the boss by their
// class name (EnemyBehaviour009 to EnemyBehaviour027), in child order; a kind with fewer
// components than the steps use is logged once with the prefab's name, and the steps skip
// the missing ones. Arrays are made once at OnInit; a frame allocates nothing. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/bosses/BossBase.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/framework/script/ActionQueue.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class GameObject;
class ParticleSystem;
class Transform;
} // namespace VorlaEngine

namespace Game {
class NoiseWobble;
} // namespace Game

namespace Game::InGame {

class EnemyBehaviour;

class BossB final : public BossBase
{
    TARNIC_CLASS_WITH_CTORS(BossB, BossBase)

public:
    using Vector3 = VorlaEngine::Vector3;
    using BehaviourList = Array<Ref<EnemyBehaviour>>;

    enum StepIndex : int32_t
    {
        kPlan,
        kEntry,
        kTransform,
        kSalvo,
        kVolleys,
        kCrossfire,
        kCharge,
        kHatch,
        kStagger,
        kAdvance,
        kRetreat,
        kRain,
        kLastStand,
        kDefeat,
        kStepCount
    };
    // Behaviour kinds 009 to 027, one list each.
    static constexpr int32_t kFirstKind = 9;
    static constexpr int32_t kKindCount = 19;
    static constexpr float kStill = 1e-5f;
    static constexpr float kEntryTime = 3.0f;
    static constexpr float kSprayInterval = 0.08f;
    static constexpr float kPropellerSpeed = 4320.0f;
    static constexpr float kCoverSmoothing = 0.2f;
    static constexpr float kCoverOpen = 160.0f;
    static constexpr float kFirstBurstWait = 0.016667f;
    static constexpr float kBurstWait = 0.116669f;
    static constexpr float kFlashWait = 0.33334f;
    static constexpr int32_t kBursts = 25;
    static constexpr float kPairWait = 0.048f;
    static constexpr int32_t kPairs = 20;
    static constexpr float kSinkDuration = 3.683407f;
    // Effect-pool rows: the blast effect, the debris burst, the explosions, the ground blast.
    static constexpr int32_t kBlastEffect = 6;
    static constexpr int32_t kDebrisBurst = 8;
    static constexpr int32_t kExplosionSmall = 4;
    static constexpr int32_t kExplosionLarge = 5;
    static constexpr int32_t kGroundExplosion = 1;

    struct Statics
    {
        Ref<Array<int32_t>> SprayEmitCounts;
        Vector3 SpinAxis;
        Vector3 CoverAxis;
        Vector3 HoverPoint;
        Vector3 ForwardPoint;
        Vector3 RestAngles;
        Vector3 TurnedAngles;
        Vector3 ChargePoint;
        Ref<Array<float>> RainStart;
        Ref<Array<float>> RainEnd;
        Vector3 SinkPosition;
        Ref<Array<Vector3>> RingOffsets;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    BossB();

    void OnInit() override;
    void OnActivate(int32_t index) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t index, float dt) override;
    void OnDestroyed(int32_t attacker) override;
    int32_t GetStageTotal() override { return 3; }

    void UpdateCovers(float dt);

    bool StepPlan(float dt);
    bool StepEntry(float dt);
    bool StepTransform(float dt);
    bool StepSalvo(float dt);
    bool StepVolleys(float dt);
    bool StepCrossfire(float dt);
    bool StepCharge(float dt);
    bool StepHatch(float dt);
    bool StepStagger(float dt);
    bool StepAdvance(float dt);
    bool StepRetreat(float dt);
    bool StepRain(float dt);
    bool StepLastStand(float dt);
    bool StepDefeat(float dt);

    // The behaviours of kind `kind` (9 to 27); an empty list for another kind.
    Ref<BehaviourList> Behaviours(int32_t kind) const;

    // Prefab references, in declaration order.
    Ref<VorlaEngine::Transform> Body;
    Ref<VorlaEngine::Transform> CoverA;
    Ref<VorlaEngine::Transform> CoverB;
    Ref<VorlaEngine::Transform> PropellerA;
    Ref<VorlaEngine::Transform> PropellerB;
    Ref<VorlaEngine::GameObject> Container;
    Ref<VorlaEngine::GameObject> SprayRootA;
    Ref<VorlaEngine::GameObject> SprayRootB;
    Ref<Array<Ref<VorlaEngine::GameObject>>> ObjectsA;
    Ref<Array<Ref<VorlaEngine::GameObject>>> ObjectsB;
    Ref<MovePath> EntryPath;
    Ref<VorlaEngine::ParticleSystem> LandingSplash;

    Ref<VorlaEngine::Transform> ContainerTransform;
    Ref<ActionQueue> Actions;
    Ref<NoiseWobble> BodyWobble;
    int32_t WaveCount;
    int32_t StepPhase;
    float StepTimer;
    float StepWait;
    Vector3 Offset;
    float PropellerAngleA;
    float PropellerAngleB;
    bool SprayOn;
    float SprayTimer;
    Ref<Array<Ref<Array<Ref<VorlaEngine::ParticleSystem>>>>> SprayGroups;
    Ref<Array<int32_t>> SprayGroupCounts;
    Vector3 MoveFrom;
    Vector3 MoveTo;
    // Entry k - kFirstKind: the behaviours of kind k.
    Ref<Array<Ref<BehaviourList>>> BehaviourLists;
    Ref<Array<Ref<ActionQueue::Step>>> Steps;
    float CoverVelocity;
    float CoverAngle;
    float CoverTarget;
    bool Airborne;
    MovePath::Cursor Cursor;
    float SavedWobbleSpeed;
    Vector3 ContainerFrom;
    Vector3 BodyAnglesFrom;
    bool EngineCuePlayed;
    bool DropCuePlayed;
    int32_t ShotCount;
    int32_t ShotIndex;
    Vector3 ChargeFrom;
    Vector3 ChargeTo;
    float SavedAmplitude;
    Ref<Actor> FlashObject;
    int32_t ExplosionCount;
    Vector3 SinkFrom;
    float SinkDuration;
    float SpinSpeed;

private:
    // Behaviour i of kind `kind`, or null when the prefab has fewer.
    EnemyBehaviour* Get(int32_t kind, int32_t i) const;
    void Begin(int32_t kind, int32_t i, float elapsed, float delay) const;
    void StopBehaviour(int32_t kind, int32_t i) const;
    bool Busy(int32_t kind, int32_t i) const;
    // Turns behaviour i's guns toward the player, within their smoothing.
    void AimAtPlayer(int32_t kind, int32_t i, float dt) const;
    // Turns it back toward its rest direction; the angle still to go (0 when missing).
    float TurnBack(int32_t kind, int32_t i, float dt) const;
    void TurnToTarget(int32_t kind, int32_t i) const;
    void ShowLook(bool first);
    void EmitSprays(float dt);
    void DebrisBurst();
    void PartBurst();
    void GroundPair();
    Ref<Actor> PooledFlash(int32_t i);
    static bool IsFinished(const Ref<Actor>& flash);
    // Runs `step` again with the time past when it is more than kStill.
    static bool Again(bool (BossB::*step)(float), BossB* self, float over)
    {
        return over > kStill ? (self->*step)(over) : true;
    }
};

} // namespace Game::InGame
