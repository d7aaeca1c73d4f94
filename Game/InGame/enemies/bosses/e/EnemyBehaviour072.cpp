#include "Game/InGame/enemies/bosses/e/EnemyBehaviour072.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour072::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_RingCount = 0;
    AimAtAngle(false, true, m_Mirrored ? 30.0f : -30.0f);
    if (elapsed > PatternFire::kMinimumStep && m_Busy)
        Update(elapsed);
}

void EnemyBehaviour072::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireRing(advance);
        if (++m_RingCount >= 26)
            m_Busy = false;
        return 0.266672f;
    });
}

void EnemyBehaviour072::FireRing(float advance)
{
    AimAtTarget(false, true);
    if (!CanFire())
        return;
    // Odd rings 23 bullets, even rings 24, each a full circle.
    const bool odd = (m_RingCount & 1) != 0;
    const int32_t count = odd ? 23 : 24;
    Vector3 d = PatternFire::Turned(odd ? -172.17392f : -172.5f, m_GunPortDirections[0]);
    const VorlaEngine::Quaternion turn = PatternFire::Turn(odd ? 15.652174f : 15.0f);
    for (int32_t i = 0; i < count; ++i, d = turn * d) {
        Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]);
        if (bullet != nullptr)
            bullet->Init(m_Enemy, 3, d, true, true, 340, 0, advance);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour072, "Game.InGame", "EnemyBehaviour072", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour072;
    TarnicAddConstructor<EnemyBehaviour072>(b);
    b.Field("mirrored", &EnemyBehaviour072::m_Mirrored);
    b.Field("timer", &EnemyBehaviour072::m_Timer);
    b.Field("ringCount", &EnemyBehaviour072::m_RingCount);
})
