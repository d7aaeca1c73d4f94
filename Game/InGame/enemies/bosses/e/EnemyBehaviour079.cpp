#include "Game/InGame/enemies/bosses/e/EnemyBehaviour079.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour079::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    m_RingCount = 0;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour079::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireRing(advance);
        if (++m_RingCount < kRings)
            return kRingInterval;
        m_RingCount = 0;
        if (++m_VolleyCount >= kVolleys)
            m_Busy = false;
        return kVolleyPause;
    });
}

void EnemyBehaviour079::FireRing(float advance)
{
    AimAtTarget(false, true);
    if (!CanFire())
        return;
    const bool even = m_VolleyCount % 2 == 0;
    const float turn = even ? 18.0f : -18.0f;
    const float end = even ? -180.0f : 180.0f;
    Vector3 d = PatternFire::Turned(-171.0f, PatternFire::Turned(turn, m_DownDirection));
    const float t = static_cast<float>(m_RingCount) / static_cast<float>(kRings);
    const Vector3 offset(0, -80, 0);
    const Vector3 centre = m_GunPortScreenPositions[0];
    for (int32_t i = 0; i < 20; ++i) {
        const float angle = Easing::OutSine(static_cast<float>(i) * 18.0f - 171.0f, end, t);
        const Vector3 at = PatternFire::Turned(angle, offset) + centre;
        if (Bullet* bullet = PatternFire::TakeBullet(at)) {
            if (bullet->Init(m_Enemy, kRow, d, false, true, 200.0f + 15.0f * static_cast<float>(m_RingCount), 0,
                             advance)) {
                bullet->SetFrame(2 * m_VolleyCount);
                bullet->SetSortingLayer(kLowerLayer);
                if (m_RingCount % 2 == 0)
                    PatternFire::Burst(2, bullet->m_FieldPosition, bullet->m_Direction);
            }
        }
        d = PatternFire::Turned(18.0f, d);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour079, "Game.InGame", "EnemyBehaviour079", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour079;
    TarnicAddConstructor<EnemyBehaviour079>(b);
    b.Field("timer", &EnemyBehaviour079::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour079::m_VolleyCount);
    b.Field("ringCount", &EnemyBehaviour079::m_RingCount);
    TARNIC_METHOD(b, EnemyBehaviour079, get_Count);
})
