// Game.InGame.PartsEnemyTypeC: the hinged battery that withdraws, a stage enemy whose parts
// are fought one at a time in order: only the current part is made hittable (Engage), each
// destroyed part swings down on its hinge (90 to 80 degrees in 0.5 s) and resumes the scroll,
// and the attacks start by the part being fought. Nothing runs, not even its parts, until
// the stage's set piece switches it to its second form; once every part is gone it withdraws
// over 3 s, tilting away, and disappears. The wing variant has no hinges, destruction effects
// or attacks of its own. Engage answers at any current part, past the last one too.
#pragma once

#include "Game/InGame/enemies/base/StageEnemy.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"

namespace VorlaEngine {
class GameObject;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class EnemyBehaviour064;
class EnemyBehaviour065;
class EnemyBehaviour066;
class EnemyBehaviour067;
class EnemyBehaviour069;

class PartsEnemyTypeC final : public StageEnemy
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyTypeC, StageEnemy)

    static constexpr int32_t kLastPartCue = 246;
    static constexpr int32_t kPartCue = 95;
    static constexpr int32_t kHingeDone = 1; // part state: its hinge has come to rest
    static constexpr float kWithdrawTime = 3.0f;

    PartsEnemyTypeC();

    void OnInit() override;
    void OnActivate(int32_t index) override;
    void OnDeactivate() override { DisableParts(); }
    bool OnUpdate(int32_t index, float dt) override;
    void OnPartDestroyed(Ref<EnemyPart> part) override;
    void OnDefeated(int32_t player) override;
    void Engage() override;
    void SwitchForm() override;
    // Whether the part being fought is hittable; false once every part is gone.
    bool get_Engaged() override;
    bool get_Awake() { return awake; }

    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> effects;
    bool variant;
    Ref<VorlaEngine::GameObject> formA;
    Ref<VorlaEngine::GameObject> formB;
    Ref<Array<Ref<VorlaEngine::Transform>>> hinges;
    bool awake;
    int32_t currentPart;
    VorlaEngine::Vector3 homePosition;
    VorlaEngine::Quaternion homeRotation;
    VorlaEngine::Vector3 awayPosition;
    VorlaEngine::Quaternion awayRotation;
    Ref<Array<float>> hingeAngles;
    Ref<Array<float>> hingeTimers;
    Ref<EnemyBehaviour069> behaviour069;
    Ref<EnemyBehaviour067> behaviour067;
    Ref<Array<Ref<EnemyBehaviour066>>> behaviours066;
    Ref<Array<Ref<EnemyBehaviour064>>> behaviours064;
    Ref<Array<Ref<EnemyBehaviour065>>> behaviours065;

private:
    VorlaEngine::Transform* HingeOf(int32_t i);
    void StopPatterns();
};

} // namespace Game::InGame
