#include "Game/InGame/enemies/bosses/e/EnemyBehaviour070.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour070::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_BurstCount = 0;
    m_RingCount = 0;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour070::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireRing(advance);
        if (++m_RingCount < 2)
            return 0.133336f;
        m_RingCount = 0;
        if (++m_BurstCount >= 2)
            m_Busy = false;
        return 2.0000398f;
    });
}

void EnemyBehaviour070::FireRing(float advance)
{
    if (m_RingCount == 0)
        AimAtPlayer(false, true);
    else
        AimAtTarget(false, true);
    if (!CanFire())
        return;
    Vector3 d = PatternFire::Turned(-174.375f, m_GunPortDirections[0]);
    if (m_RingCount > 0)
        d = PatternFire::Turned(5.625f, d);
    const VorlaEngine::Quaternion turn = PatternFire::Turn(11.25f);
    for (int32_t i = 0; i < 32; ++i, d = turn * d) {
        Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]);
        if (bullet == nullptr)
            return; // an empty pool ends the ring
        bullet->Init(m_Enemy, 23, d, true, true, 180, 0, advance);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour070, "Game.InGame", "EnemyBehaviour070", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour070;
    TarnicAddConstructor<EnemyBehaviour070>(b);
    b.Field("timer", &EnemyBehaviour070::m_Timer);
    b.Field("burstCount", &EnemyBehaviour070::m_BurstCount);
    b.Field("ringCount", &EnemyBehaviour070::m_RingCount);
})
