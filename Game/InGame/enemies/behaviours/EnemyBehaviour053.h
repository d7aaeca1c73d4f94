// Game.InGame.EnemyBehaviour053: the rotating cross: until Stop, every 0.20000398 s a cross of
// 4 bullets (row 7, 260, 90 degrees apart) about an aim that turns by turnRate x interval per
// volley (2.0000398 degrees either way after Setup, none before).
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour053 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour053, EnemyBehaviour)

    EnemyBehaviour053() : m_Interval(0.20000398f) {}
    void Setup(bool turnPositive, float startAngle);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Timer;
    float m_Interval;
    float m_Angle;
    float m_TurnRate;
    float m_StartAngle;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
