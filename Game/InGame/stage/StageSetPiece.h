// Game.InGame.StageSetPiece: a scripted stage scene below a load area. A large scenery
// object rises through the view over 8 s while a line-up of up to five child parts enemies
// below it is fought one after another, in step with the stage's waits: the first three are
// engaged (through their cue interface) as a wait starts, the fourth is defeated by the set
// piece when its wait starts (the scroll resumes), the fifth once none of its escorts is
// active in the enemy pool (an escort counts from its spawn until the pool takes it back; the
// escorts' pool rows are the scene's `escortRows`). Path points 20 and 28 switch enemies 2
// and 3 to their second form (point 28 with a sound).
//
// The area drives it: Init (as the area's set-up) collects the enemies and readies them,
// OnShow begins it, OnHide stops it and UpdateObject is its per-frame update. The enemy steps
// stop once the current enemy index reaches the enemy count. Main thread only; nothing
// allocates after Init.
#pragma once

#include <cstdint>

#include "Game/InGame/stage/IAreaObject.h"
#include "Game/framework/script/ActionQueue.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class ParticleSystem;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class PartsEnemy;
class IStageCue;

class StageSetPiece final : public VorlaEngine::ScriptBehaviour, public virtual IAreaObject
{
    TARNIC_CLASS_WITH_CTORS(StageSetPiece, VorlaEngine::ScriptBehaviour)

public:
    static constexpr int32_t kMaxEnemies = 5;
    static constexpr int32_t kActiveBits = 0x80400;
    static constexpr int32_t kFormCue = 246;
    static constexpr float kRiseRate = 0.125f; // 1 / 8 s
    static constexpr float kRiseFrom = -800.0f;
    static constexpr float kRiseTo = 1400.0f;
    static constexpr float kEffectStopHeight = 1200.0f;

    StageSetPiece();

    void Init() override;
    void OnShow() override { Begin(); }
    void OnHide() override { Stop(); }
    void UpdateObject(float dt) override { UpdatePiece(dt); }

    void Begin();
    void Stop();
    void UpdatePiece(float dt);
    // The rise step (step 0 of the queue).
    bool StepRise(float dt);

    bool get_Running() const { return running; }
    int32_t get_CurrentEnemy() const { return currentEnemy; }

    // Fields in declaration order.
    Ref<VorlaEngine::ParticleSystem> effect;
    Ref<VorlaEngine::Transform> ownTransform;
    Ref<Array<Ref<PartsEnemy>>> enemies;
    Ref<Array<Ref<IStageCue>>> cueTargets;
    int32_t enemyCount;
    Ref<ActionQueue> queue;
    bool running;
    int32_t risePhase;
    float riseTimer;
    int32_t currentEnemy;
    bool cued;
    int32_t lastPoint;
    Ref<Array<Ref<ActionQueue::Step>>> steps;
    bool effectPlaying; // the rise's play of the effect, until it is stopped
    // The enemy-pool rows of the escorts the last enemy waits out (set in the scene; none:
    // it falls as soon as its wait is cued).
    Ref<Array<int32_t>> escortRows;

private:
    void UpdateEnemies();
    static bool IsLowQuality();
    bool IsEffectPlaying();
    bool AnyEscortActive();
};

} // namespace Game::InGame
