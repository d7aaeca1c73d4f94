#include "Game/InGame/enemies/bosses/e/EnemyBehaviour088.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour088::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour088::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireVolley(advance);
        if (++m_VolleyCount >= kVolleys) {
            m_VolleyCount = 0;
            m_Busy = false;
        }
        return kInterval;
    });
}

void EnemyBehaviour088::FireVolley(float advance)
{
    AimAtPlayer(false, true);
    if (!CanFire())
        return;
    const Vector3 at = m_GunPortScreenPositions[0];
    const Vector3 first = PatternFire::Turned(-120.0f, m_GunPortDirections[0]);
    for (int32_t layer = 0; layer < 2; ++layer) {
        const int32_t n = layer == 0 ? 17 : 20;
        const float speed = layer == 0 ? 250.0f : 190.0f;
        // Layer 1's arms lie halfway between layer 0's.
        Vector3 arm = PatternFire::Turned(60.0f * static_cast<float>(layer), first);
        for (int32_t k = 0; k < 3; ++k) {
            Vector3 d = PatternFire::Turned(-static_cast<float>(n - 1) * 3.0f, arm);
            for (int32_t i = 0; i < n; ++i) {
                if (Bullet* bullet = PatternFire::TakeBullet(at))
                    bullet->Init(m_Enemy, kRow, d, true, true, speed, 0, advance);
                d = PatternFire::Turned(6.0f, d);
            }
            arm = PatternFire::Turned(120.0f, arm);
        }
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour088, "Game.InGame", "EnemyBehaviour088", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour088;
    TarnicAddConstructor<EnemyBehaviour088>(b);
    b.Field("timer", &EnemyBehaviour088::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour088::m_VolleyCount);
})
