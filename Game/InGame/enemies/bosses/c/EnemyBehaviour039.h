// Game.InGame.EnemyBehaviour039: set piece C's turning double volleys: 30 volleys, each
// one shot per gun port forward and one back, the ports fanned 14 degrees apart, while the aim
// turns at 60 (40 when fast) degrees per second. Setup picks the sense, row, speed and start.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour039 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour039, EnemyBehaviour)

    static constexpr int32_t kVolleys = 30;

    EnemyBehaviour039();
    void Setup(bool turnPositive, bool altRow, bool fast, bool fromSide);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_VolleyCount;
    float m_Timer;
    float m_Interval;
    float m_StartAngle;
    float m_FanStepAngle;
    float m_Speed;
    float m_Angle;
    float m_TurnRate;
    int32_t m_Row;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
