// Game.InGame.PartsEnemyTypeJ: the satellite drone, one of six a host boss takes from the
// enemy pool and commands through ISatellite: it flies ten manoeuvres (step 0 the entry
// flight, 1 to 9 its part of a formation pattern, by its slot), switches its parts' hit boxes
// off while it moves into place and begins its attack patterns at set points. Half the damage
// it takes goes on to the host (what the truncation leaves is carried to the next hit); shot
// down it gives its own score. It lives in its parent's space: positions are local, the host's
// its local position, read on every use.
//
// A satellite without a host stays where it is and passes no damage on; a prefab lacking a
// pattern a step begins logs the satellite's name once and skips that begin.
#pragma once

#include "Game/InGame/enemies/base/ISatellite.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/framework/script/ActionQueue.h"

namespace Game {
class NoiseWobble;
} // namespace Game

namespace Game::InGame {

class EnemyBehaviour;

class PartsEnemyTypeJ final : public PartsEnemy, public virtual ISatellite
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyTypeJ, PartsEnemy)

    static constexpr int32_t kStepCount = 10;
    static constexpr int32_t kBehaviourCount = 13;
    static constexpr float kMoveTime = 0.8f;
    static constexpr float kCircuitSpeed = 400.0f;

    struct Statics
    {
        Ref<Array<VorlaEngine::Vector3>> Step1Slots, Step2Slots, Step3Slots, Step4Slots, Step4Pivots, Step5Slots,
            Step6Slots, Step7Slots, Step8Slots, Step9Slots;
        VorlaEngine::Vector3 PivotLeft, PivotRight;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    PartsEnemyTypeJ();

    void OnInit() override;
    void OnActivate(int32_t order) override;
    bool OnUpdate(int32_t index, float dt) override;
    void OnRelease() override {}
    void OnDeactivate() override { DisableParts(); }
    void OnDamaged(int32_t attacker, int32_t damage) override;
    void OnDestroyed(int32_t attacker) override;

    void SetHost(Ref<PartsEnemy> host, int32_t slot) override;
    void StartStep(int32_t index, int32_t arg) override;
    bool IsIdle() override;
    void SmallExplosion(float size);

    // The ten manoeuvres, Steps 0 to 9.
    bool StepEnter(float dt);
    bool StepFormation1(float dt);
    bool StepFormation2(float dt);
    bool StepFormation3(float dt);
    bool StepSwing(float dt);
    bool StepCircuitA(float dt);
    bool StepCircuitB(float dt);
    bool StepOrbit(float dt);
    bool StepRing(float dt);
    bool StepRegroup(float dt);

    VorlaEngine::Vector3 AimBase;
    int32_t KillScore;
    int32_t MaxHitPoints;
    float DamageShare;
    Ref<Array<Ref<ActionQueue::Step>>> Steps;
    Ref<ActionQueue> Actions;
    int32_t StepPhase;
    int32_t Slot;
    int32_t DamageCarry;
    int32_t StepArg;
    Ref<PartsEnemy> Host;
    Ref<Array<Ref<EnemyBehaviour>>> Behaviours;
    Ref<NoiseWobble> Wobble;
    VorlaEngine::Vector3 EntryTo;
    float StepTimer;
    VorlaEngine::Vector3 MoveFrom;
    VorlaEngine::Vector3 MoveTo;
    Ref<Array<VorlaEngine::Vector3>> EntrySlots;
    VorlaEngine::Vector3 EntryFrom;
    VorlaEngine::Vector3 Spin;
    VorlaEngine::Vector3 RestEuler;
    int32_t TurnCount;
    float SavedYaw;
    bool MissingReported;

private:
    VorlaEngine::Vector3 HostPosition();
    int32_t HostStage();
    // Pattern i of the prefab, or null (logged once) when it lacks it.
    EnemyBehaviour* Pattern(int32_t i);
    void PartsOff();
    void PartsOn();
    // The formation move of steps 1 to 9: false once arrived, with dt the time left over.
    bool MoveIntoPlace(int32_t step, float& dt);
    VorlaEngine::Vector3 MoveTarget(int32_t step);
    VorlaEngine::Vector3 Blend(int32_t step, float t);
    bool End();
    void SetEuler(VorlaEngine::Vector3 e);
    // Steps 5 and 6: move along the heading (in MoveTo) and take the first edge crossed.
    int32_t CrossedEdge(const float* order);
};

} // namespace Game::InGame
