#include "Game/InGame/enemies/bosses/b/EnemyBehaviour023.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour023::EnemyBehaviour023()
{
    m_FanCount = 1;
}

void EnemyBehaviour023::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Timer = delay + BossBFire::kFirstWait;
    m_FanCount = 5;
    AimAtPlayer(false, true);
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour023::Update(float dt)
{
    BossBFire::Countdown(m_Timer, dt, 0.133336f, BossBFire::kFirstWait, m_Busy, [this](float advance) {
        AimAtTarget(false, true);
        if (CanFire())
            ShotUtil::FireSpecialFan(m_Enemy, 12, m_GunPortScreenPositions[0], m_GunPortDirections[0],
                                     m_FanCount - m_VolleyCount, nullptr, 500, 0, 15, advance);
        if (++m_VolleyCount >= 5)
            m_Busy = false;
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour023, "Game.InGame", "EnemyBehaviour023", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour023;
    TarnicAddConstructor<EnemyBehaviour023>(b);
    b.Field("volleyCount", &EnemyBehaviour023::m_VolleyCount);
    b.Field("timer", &EnemyBehaviour023::m_Timer);
    b.Field("fanCount", &EnemyBehaviour023::m_FanCount);
})
