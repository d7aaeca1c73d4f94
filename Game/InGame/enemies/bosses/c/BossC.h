// Game.InGame.BossC: stage 3's boss, a five-stage boss of the world view: a body with a left
// and a right side unit that sway on their own noise, each unit carrying one C, one A and one
// B weapon group (EnemyGroups.h). Each hit-point stage is fought against one group (left C,
// right C, left A, right A, both B); when it is won that group breaks and the boss glides
// sideways on a tension/bias curve to bring the next one into play, banking the player's
// craft while it glides, with the camera following it sideways.
//
// The fight is a script of seven steps on its action queue (the step pushed last runs first):
// the entry, one step per stage and the defeat, pushed by the last stage's OnDestroyed.
// The stage steps only read the stage index; a stage won early lets its step's wait pass at
// once. The prefab must give both units and at least nine parts (0, 1, 2, 3, 5 and 8 are
// used); a missing one is the null-reference or index error where it is first used. Arrays
// are made once; a frame allocates nothing. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/bosses/BossBase.h"
#include "Game/framework/script/ActionQueue.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Transform;
} // namespace VorlaEngine

namespace Game {
class NoiseWobble;
} // namespace Game

namespace Game::InGame {

class EnemyGroupA;
class EnemyGroupB;
class EnemyGroupC;
class EnemyPart;

class BossC final : public BossBase
{
    TARNIC_CLASS_WITH_CTORS(BossC, BossBase)

public:
    using Vector3 = VorlaEngine::Vector3;

    enum StepIndex : int32_t
    {
        kEntry,
        kStage1,
        kStage2,
        kStage3,
        kStage4,
        kStage5,
        kDefeat,
        kStepCount
    };
    static constexpr float kStill = 1e-5f;
    static constexpr float kUnitX = 153.5f;
    static constexpr float kUnitY = 16.0f;

    BossC();

    void OnInit() override;
    void OnActivate(int32_t index) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t index, float dt) override;
    void OnDestroyed(int32_t attacker) override;
    int32_t GetStageTotal() override { return 5; }

    void StartSlide(float targetX, float lead, float trail, float tension, float bias);
    void EndSlide();

    bool StepEntry(float dt);
    bool StepStage1(float dt);
    bool StepStage2(float dt);
    bool StepStage3(float dt);
    bool StepStage4(float dt);
    bool StepStage5(float dt);
    bool StepDefeat(float dt);

    // Prefab references, in declaration order.
    Ref<VorlaEngine::Transform> LeftUnit;
    Ref<VorlaEngine::Transform> RightUnit;

    Ref<ActionQueue> Actions;
    Ref<NoiseWobble> LeftWobble;
    Ref<NoiseWobble> RightWobble;
    int32_t StepPhase;
    float StepTimer;
    bool Sliding;
    float SlideParam;
    Vector3 SlideFrom;
    Vector3 SlideTo;
    Vector3 SlideLead;
    Vector3 SlideTrail;
    float SlideTension;
    float SlideBias;
    int32_t BankState;
    Ref<EnemyGroupC> LeftGroupC;
    Ref<EnemyGroupC> RightGroupC;
    Ref<EnemyGroupA> LeftGroupA;
    Ref<EnemyGroupA> RightGroupA;
    Ref<EnemyGroupB> LeftGroupB;
    Ref<EnemyGroupB> RightGroupB;
    Vector3 LeftUnitBase;
    Vector3 RightUnitBase;
    Ref<Array<Ref<ActionQueue::Step>>> Steps;
    Ref<Actor> DefeatEffect;

private:
    // Part i of the boss's parts list (the index error past it).
    EnemyPart& BossPart(int32_t i);
    void SetX(float x) { m_LocalPosition.x = x; }
    void SetPlayerBank(int32_t index);
    void SetLeftScale(float z);
    void SetRightScale(float z);
    // Runs `step` again with the time past when it is more than kStill.
    bool Again(bool (BossC::*step)(float), float over) { return over > kStill ? (this->*step)(over) : true; }
};

} // namespace Game::InGame
