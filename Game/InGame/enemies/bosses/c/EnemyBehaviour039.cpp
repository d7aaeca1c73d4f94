#include "Game/InGame/enemies/bosses/c/EnemyBehaviour039.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour039::EnemyBehaviour039()
{
    m_FanStepAngle = -14;
    m_Speed = 250;
    m_TurnRate = 60;
    m_Row = 6;
}

void EnemyBehaviour039::Setup(bool turnPositive, bool altRow, bool fast, bool fromSide)
{
    m_Interval = fast ? 0.16667f : 0.20000398f;
    m_StartAngle = fromSide ? 90.0f : 0.0f;
    m_FanStepAngle = -14;
    m_Speed = fast ? 300.0f : 250.0f;
    m_TurnRate = (fast ? 40.0f : 60.0f) * (turnPositive ? 1.0f : -1.0f);
    m_Row = altRow ? 17 : 16;
}

void EnemyBehaviour039::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_Angle = m_StartAngle;
    m_VolleyCount = 0;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour039::Update(float dt)
{
    // The aim turns with every step the countdown takes, the catch-up steps included.
    while (m_Busy) {
        m_Angle += dt * m_TurnRate;
        m_Timer -= dt;
        if (m_Timer > PatternFire::kMinimumStep)
            return;
        const float advance = -m_Timer;
        m_Timer = m_Interval;
        FireVolley(advance);
        if (!(advance > PatternFire::kMinimumStep))
            return;
        dt = advance;
    }
}

void EnemyBehaviour039::FireVolley(float advance)
{
    // Forward, then back, from every gun port.
    for (int32_t side = 0; side < 2; ++side) {
        SetFanStep(side == 0 ? m_FanStepAngle : -m_FanStepAngle);
        AimAtAngle(false, true, side == 0 ? m_Angle : m_Angle + 180);
        for (int32_t i = 0; CanFire() && i < m_GunPortDirections->GetLength(); ++i)
            ShotUtil::FireOne(m_Enemy, m_Row, m_GunPortScreenPositions[i], m_GunPortDirections[i], nullptr, m_Speed, 0,
                              advance);
    }
    if (++m_VolleyCount >= kVolleys)
        m_Busy = false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour039, "Game.InGame", "EnemyBehaviour039", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour039;
    TarnicAddConstructor<EnemyBehaviour039>(b);
    b.Field("volleyCount", &EnemyBehaviour039::m_VolleyCount);
    b.Field("timer", &EnemyBehaviour039::m_Timer);
    b.Field("interval", &EnemyBehaviour039::m_Interval);
    b.Field("startAngle", &EnemyBehaviour039::m_StartAngle);
    b.Field("fanStepAngle", &EnemyBehaviour039::m_FanStepAngle);
    b.Field("speed", &EnemyBehaviour039::m_Speed);
    b.Field("angle", &EnemyBehaviour039::m_Angle);
    b.Field("turnRate", &EnemyBehaviour039::m_TurnRate);
    b.Field("row", &EnemyBehaviour039::m_Row);
    TARNIC_METHOD(b, EnemyBehaviour039, Setup);
})
