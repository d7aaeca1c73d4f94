// Game.InGame.EnemyBehaviour016: boss B's body bursts: n bursts of three shots of
// four bullets (row 2, 400 gaining 400 per second, 18 degrees apart, away from the body's
// side) along the body, 0.10000199 s apart with 0.16667 s between bursts. The delay is ignored.
// GetDirectionToPlayer gives the boss the x-z direction from the body's point to the player.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour016 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour016, EnemyBehaviour)

    EnemyBehaviour016() {}
    void Init(Ref<System::Object> owner) override;
    void Setup(int32_t bursts);
    VorlaEngine::Vector3 GetDirectionToPlayer();
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_ShotCount;
    float m_Accumulator;
    float m_Interval;
    float m_Pause;
    int32_t m_BurstLimit;
    int32_t m_BurstCount;
    float m_Turn;
};

} // namespace Game::InGame
