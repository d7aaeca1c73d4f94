#include "Game/InGame/enemies/behaviours/EnemyBehaviour053.h"

#include <cmath>

#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void EnemyBehaviour053::Setup(bool turnPositive, float startAngle)
{
    m_TurnRate = turnPositive ? 10.0f : -10.0f;
    m_StartAngle = startAngle;
}

void EnemyBehaviour053::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_Angle = m_StartAngle;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour053::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, m_Interval, dt, m_Busy, [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour053::FireVolley(float advance)
{
    // fmodf keeps the sign: a cross turning the negative way aims at negative angles.
    m_Angle = std::fmod(m_Angle + m_TurnRate * m_Interval, 360.0f);
    AimAtAngle(false, true, m_Angle);
    if (CanFire())
        ShotUtil::FireFan(m_Enemy, 7, m_GunPortScreenPositions[0], m_GunPortDirections[0], 4, nullptr, 260, 0, 90,
                          advance);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour053, "Game.InGame", "EnemyBehaviour053", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour053;
    TarnicAddConstructor<EnemyBehaviour053>(b);
    b.Field("timer", &EnemyBehaviour053::m_Timer);
    b.Field("interval", &EnemyBehaviour053::m_Interval);
    b.Field("angle", &EnemyBehaviour053::m_Angle);
    b.Field("turnRate", &EnemyBehaviour053::m_TurnRate);
    b.Field("startAngle", &EnemyBehaviour053::m_StartAngle);
    TARNIC_METHOD(b, EnemyBehaviour053, Setup);
})
