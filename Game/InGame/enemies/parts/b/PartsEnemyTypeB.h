// Game.InGame.PartsEnemyTypeB: the spinning wreck, a stage enemy whose one spinning element
// turns about its local x axis at 120 degrees a second. Defeated, it resumes the stage
// scroll, holds still for 0.2 s, then spins the element down to its authored rest angle
// (eased, at most 120 degrees a second) while explosions go off about it every 0.133336 s;
// at rest the enemy is finished. The rest angle is the element's authored pitch, a negative
// one taken two turns on (-30 rests at 690).
#pragma once

#include "Game/InGame/enemies/base/StageEnemy.h"
#include "Platform/tarnic/TarnicArray.h"

namespace VorlaEngine {
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class PartsEnemyTypeB final : public StageEnemy
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyTypeB, StageEnemy)

    static constexpr float kSpinSpeed = 120.0f;
    static constexpr float kDefeatDelay = 0.2f;
    static constexpr float kBlastInterval = 0.133336f;
    static constexpr int32_t kSparkKind = 7;
    static constexpr int32_t kLargeBlastKind = 3;
    static constexpr int32_t kSmallBlastKind = 2;

    struct Statics
    {
        Ref<Array<VorlaEngine::Vector3>> blastOffsets;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    PartsEnemyTypeB();

    void OnInit() override;
    void OnActivate(int32_t index) override;
    bool OnUpdate(int32_t index, float dt) override;
    void OnDefeated(int32_t player) override;
    void Engage() override;

    Ref<VorlaEngine::Transform> spinner;
    float angle;
    float restAngle;
    float angularSpeed;
    float blastTimer;
    float delayTimer;
    bool delayPending;

private:
    void Blast();
};

} // namespace Game::InGame
