#include "Game/InGame/enemies/bosses/e/EnemyBehaviour089.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour089::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_BurstCount = 0;
    m_VolleyCount = 0;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour089::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireVolley(advance);
        if (++m_VolleyCount < 3)
            return kInterval;
        m_VolleyCount = 0;
        if (++m_BurstCount >= 16)
            m_Busy = false;
        return kBurstPause;
    });
}

void EnemyBehaviour089::FireVolley(float advance)
{
    AimAt(false, true, m_FrontDirection);
    if (!CanFire())
        return;
    Vector3 g = PatternFire::Turned(m_Mirrored ? -60.0f : -28.0f, m_GunPortDirections[0]);
    const float portStep = m_Mirrored ? 5.0f : -5.0f;
    for (int32_t group = 0; group < 5; ++group) {
        for (int32_t j = 0; j < m_GunPortCount; ++j) {
            Vector3 d = PatternFire::Turned(portStep * static_cast<float>(j), g);
            Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[j]);
            if (bullet == nullptr)
                return; // an exhausted pool ends the volley
            if (bullet->Init(m_Enemy, kRow, d, true, true, kSpeed, 0, advance))
                bullet->SetSortingLayer(kUpperLayer);
        }
        g = PatternFire::Turned(22.0f, g);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour089, "Game.InGame", "EnemyBehaviour089", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour089;
    TarnicAddConstructor<EnemyBehaviour089>(b);
    b.Field("mirrored", &EnemyBehaviour089::m_Mirrored);
    b.Field("timer", &EnemyBehaviour089::m_Timer);
    b.Field("burstCount", &EnemyBehaviour089::m_BurstCount);
    b.Field("volleyCount", &EnemyBehaviour089::m_VolleyCount);
})
