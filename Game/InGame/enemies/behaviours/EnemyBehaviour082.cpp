#include "Game/InGame/enemies/behaviours/EnemyBehaviour082.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour082::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_BurstCount = 0;
    m_VolleyCount = 0;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour082::Update(float dt)
{
    // Every line due within the frame fires (a loop, so a long frame cannot recurse deeply).
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireVolley(advance);
        if (++m_VolleyCount < 5)
            return kLineInterval;
        m_VolleyCount = 0;
        if (++m_BurstCount >= 4)
            m_Busy = false;
        return kBurstInterval;
    });
}

void EnemyBehaviour082::FireVolley(float advance)
{
    AimAt(false, true, m_FrontDirection);
    if (!CanFire())
        return;
    float angle = Easing::Linear(10, -50, 0.25f * static_cast<float>(m_VolleyCount));
    if (m_Mirrored)
        angle = -angle;
    Vector3 d = PatternFire::Turned(angle, m_GunPortDirections[0]);
    const Vector3 gun = m_GunPortScreenPositions[0];
    for (int32_t i = 0; i < 8; ++i) {
        Bullet* bullet = PatternFire::TakeBullet(gun);
        if (bullet == nullptr)
            return;
        bullet->Init(m_Enemy, kRow, d, true, true, 440.0f - 30.0f * static_cast<float>(i), 0, advance);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour082, "Game.InGame", "EnemyBehaviour082", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour082;
    TarnicAddConstructor<EnemyBehaviour082>(b);
    b.Field("mirrored", &EnemyBehaviour082::m_Mirrored);
    b.Field("timer", &EnemyBehaviour082::m_Timer);
    b.Field("burstCount", &EnemyBehaviour082::m_BurstCount);
    b.Field("volleyCount", &EnemyBehaviour082::m_VolleyCount);
    TARNIC_METHOD(b, EnemyBehaviour082, FireVolley);
})
