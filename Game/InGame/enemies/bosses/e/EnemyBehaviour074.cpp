#include "Game/InGame/enemies/bosses/e/EnemyBehaviour074.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour074::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    AimAtAngle(false, true, m_Mirrored ? -60.0f : 60.0f);
    if (elapsed > PatternFire::kMinimumStep && m_Busy)
        Update(elapsed);
}

void EnemyBehaviour074::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireVolley(advance);
        if (++m_VolleyCount >= 22)
            m_Busy = false;
        return 0.30000597f;
    });
}

void EnemyBehaviour074::FireVolley(float advance)
{
    AimAtTarget(false, true);
    if (!CanFire())
        return;
    Vector3 d = PatternFire::Turned(-36, m_GunPortDirections[0]);
    const VorlaEngine::Quaternion turn = PatternFire::Turn(6);
    for (int32_t i = 0; i < 13; ++i, d = turn * d) {
        Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]);
        if (bullet != nullptr)
            bullet->Init(m_Enemy, 2, d, true, true, 340, 0, advance);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour074, "Game.InGame", "EnemyBehaviour074", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour074;
    TarnicAddConstructor<EnemyBehaviour074>(b);
    b.Field("mirrored", &EnemyBehaviour074::m_Mirrored);
    b.Field("timer", &EnemyBehaviour074::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour074::m_VolleyCount);
})
