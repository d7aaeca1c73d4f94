#include "Game/InGame/enemies/bosses/e/EnemyBehaviour071.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour071::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_RingCount = 0;
    AimAtAngle(false, true, 180);
    if (elapsed > PatternFire::kMinimumStep && m_Busy)
        Update(elapsed);
}

void EnemyBehaviour071::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireRing(advance);
        if (++m_RingCount >= 22)
            m_Busy = false;
        return 0.266672f;
    });
}

void EnemyBehaviour071::FireRing(float advance)
{
    // The gun port follows the arm.
    AimAtTarget(false, true);
    if (!CanFire())
        return;
    Vector3 d = PatternFire::Turned(-174.19356f, m_GunPortDirections[0]);
    const VorlaEngine::Quaternion turn = PatternFire::Turn(11.612904f);
    for (int32_t i = 0; i < 31; ++i, d = turn * d) {
        Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]);
        if (bullet == nullptr)
            return; // an empty pool ends the ring
        bullet->Init(m_Enemy, 3, d, true, true, 340, 0, advance);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour071, "Game.InGame", "EnemyBehaviour071", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour071;
    TarnicAddConstructor<EnemyBehaviour071>(b);
    b.Field("timer", &EnemyBehaviour071::m_Timer);
    b.Field("ringCount", &EnemyBehaviour071::m_RingCount);
})
