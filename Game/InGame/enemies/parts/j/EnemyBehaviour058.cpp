#include "Game/InGame/enemies/parts/j/EnemyBehaviour058.h"

#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/parts/j/EarlyCountdown.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void EnemyBehaviour058::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Timer = delay + 0.016667f;
    if (elapsed > EarlyCountdown::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour058::Update(float dt)
{
    EarlyCountdown::Run(m_Timer, dt, m_Busy, [this](float advance) {
        if (m_VolleyCount == 0)
            AimAtPlayer(false, true);
        else
            AimAtTarget(false, true);
        if (CanFire())
            ShotUtil::FireFan(m_Enemy, 24, m_GunPortScreenPositions[0], m_GunPortDirections[0], 24, nullptr, 400, 0, 15,
                              advance);
        m_VolleyCount += 1;
        if (m_VolleyCount >= kRings)
            m_Busy = false;
        return m_Interval;
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour058, "Game.InGame", "EnemyBehaviour058", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour058;
    TarnicAddConstructor<EnemyBehaviour058>(b);
    b.Field("volleyCount", &EnemyBehaviour058::m_VolleyCount);
    b.Field("timer", &EnemyBehaviour058::m_Timer);
    b.Field("interval", &EnemyBehaviour058::m_Interval);
})
