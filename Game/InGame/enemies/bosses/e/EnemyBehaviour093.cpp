#include "Game/InGame/enemies/bosses/e/EnemyBehaviour093.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour093::EnemyBehaviour093()
{
    m_RingDirection = Vector3(0, -1, 0);
    m_RingStep = PatternFire::Turn(4);
    m_SpokeStep = PatternFire::Turn(45);
    m_GroupShift = PatternFire::Turn(-7);
}

void EnemyBehaviour093::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    if (m_Mirrored) {
        m_RingStep = PatternFire::Turn(-4);
        m_SpokeStep = PatternFire::Turn(-45);
        m_GroupShift = PatternFire::Turn(7);
    }
}

void EnemyBehaviour093::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_BurstCount = 0;
    m_RingCount = 0;
    m_RingDirection = m_DownDirection;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour093::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireRing(advance);
        if (++m_RingCount < 32)
            return 0.050000995f;
        m_RingCount = 0;
        m_RingDirection = m_DownDirection;
        if (++m_BurstCount >= 2)
            m_Busy = false;
        return 1.9333719f;
    });
}

void EnemyBehaviour093::FireRing(float advance)
{
    const int32_t n = m_RingCount;
    // The gun port follows the boss; the rings keep their own turn.
    AimAtTarget(false, true);
    if (n > 0 && n % 8 == 0)
        m_RingDirection = m_GroupShift * m_RingDirection;
    if (CanFire()) {
        Vector3 d = m_RingDirection;
        const float speed = 230.0f + 10.0f * static_cast<float>(n % 8);
        for (int32_t i = 0; i < 8; ++i, d = m_SpokeStep * d) {
            Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]);
            if (bullet != nullptr && bullet->Init(m_Enemy, 6, d, true, true, speed, 0, advance))
                bullet->SetSortingLayer(kSortingLayer);
        }
    }
    m_RingDirection = m_RingStep * m_RingDirection;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour093, "Game.InGame", "EnemyBehaviour093", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour093;
    TarnicAddConstructor<EnemyBehaviour093>(b);
    b.Field("mirrored", &EnemyBehaviour093::m_Mirrored);
    b.Field("timer", &EnemyBehaviour093::m_Timer);
    b.Field("burstCount", &EnemyBehaviour093::m_BurstCount);
    b.Field("ringCount", &EnemyBehaviour093::m_RingCount);
    b.Field("ringDirection", &EnemyBehaviour093::m_RingDirection);
    b.Field("ringStep", &EnemyBehaviour093::m_RingStep);
    b.Field("spokeStep", &EnemyBehaviour093::m_SpokeStep);
    b.Field("groupShift", &EnemyBehaviour093::m_GroupShift);
})
