// Game.InGame.EnemyBehaviour026: boss B's orb fans: eight fans of eight shootable
// orbs (row 14, 500, 8 degrees apart, slowing when hit) straight down every 0.133336 s.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour026 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour026, EnemyBehaviour)

    EnemyBehaviour026() {}
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_VolleyCount;
    float m_Timer;
};

} // namespace Game::InGame
