// Game.InGame.EnemyBehaviour013: boss B's endless fans: a fan of n (row 2 or 24, 35
// degrees apart, 500) at a fixed angle every 0.066668 s; fans of five or more skip ticks 10-13
// of every sixteen. It runs until Stop.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour013 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour013, EnemyBehaviour)

    static constexpr float kInterval = 0.066668f;

    EnemyBehaviour013();
    void Setup(int32_t count, bool altRow, float angle);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Timer;
    int32_t m_Tick;
    float m_Angle;
    int32_t m_FanCount;
    int32_t m_Row;
};

} // namespace Game::InGame
