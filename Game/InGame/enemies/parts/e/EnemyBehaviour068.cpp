#include "Game/InGame/enemies/parts/e/EnemyBehaviour068.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void EnemyBehaviour068::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_BurstPause = 1.6500329f;
    m_Interval = 0.11666899f;
}

void EnemyBehaviour068::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour068::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, m_Interval, dt, m_Busy, [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour068::FireVolley(float advance)
{
    if (m_VolleyCount == 0)
        AimAtPlayer(false, true);
    if (CanFire())
        for (int32_t i = 0; i < m_GunPortCount; ++i)
            if (Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[i]))
                bullet->Init(m_Enemy, kRow, m_GunPortDirections[i], true, true, 400, 0, advance);
    if (++m_VolleyCount >= 3) {
        m_VolleyCount = 0;
        m_Timer += m_BurstPause;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour068, "Game.InGame", "EnemyBehaviour068", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour068;
    TarnicAddConstructor<EnemyBehaviour068>(b);
    b.Field("burstPause", &EnemyBehaviour068::m_BurstPause);
    b.Field("timer", &EnemyBehaviour068::m_Timer);
    b.Field("interval", &EnemyBehaviour068::m_Interval);
    b.Field("volleyCount", &EnemyBehaviour068::m_VolleyCount);
})
