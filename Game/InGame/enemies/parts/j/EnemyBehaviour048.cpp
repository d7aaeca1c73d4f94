#include "Game/InGame/enemies/parts/j/EnemyBehaviour048.h"

#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void EnemyBehaviour048::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour048::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, m_Interval, dt, m_Busy, [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour048::FireVolley(float advance)
{
    RefreshGunPorts(false, true);
    if (CanFire())
        ShotUtil::FireSpecialFan(m_Enemy, 13, m_GunPortScreenPositions[0], m_GunPortDirections[0], 8, nullptr, 300, 0,
                                 45, advance);
    m_VolleyCount += 1;
    if (m_VolleyCount >= m_VolleyLimit)
        m_Busy = false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour048, "Game.InGame", "EnemyBehaviour048", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour048;
    TarnicAddConstructor<EnemyBehaviour048>(b);
    b.Field("timer", &EnemyBehaviour048::m_Timer);
    b.Field("interval", &EnemyBehaviour048::m_Interval);
    b.Field("volleyCount", &EnemyBehaviour048::m_VolleyCount);
    b.Field("volleyLimit", &EnemyBehaviour048::m_VolleyLimit);
    TARNIC_METHOD(b, EnemyBehaviour048, Setup);
})
