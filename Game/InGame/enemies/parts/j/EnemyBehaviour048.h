// Game.InGame.EnemyBehaviour048: the satellite's ring volleys: `volleyLimit` full rings of 8
// shootable projectiles (row 13, 300, 45 degrees apart) 0.40000796 s apart, then it ends.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour048 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour048, EnemyBehaviour)

    EnemyBehaviour048() : m_Interval(0.40000796f) {}
    void Setup(int32_t volleyLimit) { m_VolleyLimit = volleyLimit; }
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Timer;
    float m_Interval;
    int32_t m_VolleyCount;
    int32_t m_VolleyLimit;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
