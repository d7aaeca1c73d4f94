// Game.InGame.EnemyBehaviour023: boss B's shrinking orb fans: fans of 5, 4, 3, 2 and
// 1 shootable projectiles (row 12, 500, 15 degrees apart) every 0.133336 s along the aim taken
// at Begin.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour023 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour023, EnemyBehaviour)

    EnemyBehaviour023();
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_VolleyCount;
    float m_Timer;
    int32_t m_FanCount;
};

} // namespace Game::InGame
