#include "Game/InGame/enemies/parts/j/EnemyBehaviour056.h"

#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void EnemyBehaviour056::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour056::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, m_Interval, dt, m_Busy, [this](float advance) {
        AimAt(false, true, m_FrontDirection);
        if (!CanFire())
            return;
        for (int32_t k = 0; k < 8; ++k)
            ShotUtil::FireOne(m_Enemy, 3, m_GunPortScreenPositions[0], m_GunPortDirections[0], nullptr, 250 + 20.0f * k,
                              0, advance);
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour056, "Game.InGame", "EnemyBehaviour056", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour056;
    TarnicAddConstructor<EnemyBehaviour056>(b);
    b.Field("timer", &EnemyBehaviour056::m_Timer);
    b.Field("interval", &EnemyBehaviour056::m_Interval);
})
