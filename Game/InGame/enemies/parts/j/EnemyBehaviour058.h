// Game.InGame.EnemyBehaviour058: the satellite's ring stream: 17 full rings of 24 bullets (row
// 24, 400, 15 degrees apart) 0.10000199 s apart, all along the player's direction at the first.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour058 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour058, EnemyBehaviour)

    static constexpr int32_t kRings = 17;

    EnemyBehaviour058() : m_Interval(0.10000199f) {}
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_VolleyCount;
    float m_Timer;
    float m_Interval;
};

} // namespace Game::InGame
