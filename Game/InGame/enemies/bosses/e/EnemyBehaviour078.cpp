#include "Game/InGame/enemies/bosses/e/EnemyBehaviour078.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour078::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_ShotMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour078::BurstFromShot>(this);
    SetFanStep(0);
}

void EnemyBehaviour078::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    RefreshGunPorts(false, true);
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour078::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireVolley(advance);
        if (++m_VolleyCount >= kCarriers)
            m_Busy = false;
        return kInterval;
    });
}

void EnemyBehaviour078::FireVolley(float advance)
{
    AimAtTarget(false, true);
    if (!CanFire())
        return;
    // The gun ports take turns.
    const int32_t k = m_VolleyCount % m_GunPortCount;
    Shot* shot = PatternFire::TakeShot(m_GunPortScreenPositions[k]);
    if (shot == nullptr)
        return;
    shot->m_ScratchFloats[0] = kFirstBurst;
    shot->m_ScratchFloats[1] = kFirstBurst;
    shot->SetHandlers(m_ShotMover, nullptr);
    if (shot->Init(m_Enemy, kCarrierRow, m_GunPortDirections[k], 300.0f, 0, advance))
        shot->SetValue(4500, false);
}

void EnemyBehaviour078::BurstFromShot(Ref<Shot> projectile, float dt)
{
    if (!projectile)
        return;
    BurstArms(*projectile, dt);
    BurstFan(*projectile, dt);
}

Vector3 EnemyBehaviour078::AimFrom(Shot& projectile, Vector3 fallback)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    Vector3 p;
    if (!players || !players->TryGetPlayerScrolledPosition(0, p, true))
        return fallback;
    Vector3 a(p.x - projectile.m_FieldPosition.x, p.y - projectile.m_FieldPosition.y, 0);
    MathUtil::NormalizeXY(a);
    return a;
}

void EnemyBehaviour078::BurstArms(Shot& projectile, float dt)
{
    float& wait = projectile.m_ScratchFloats[0];
    for (;;) {
        wait -= dt;
        if (wait > PatternFire::kMinimumStep)
            return;
        const float c = wait;
        Vector3 b = PatternFire::Turned(-157.5f, AimFrom(projectile, m_DownDirection));
        for (int32_t arm = 0; arm < 8; ++arm) {
            for (int32_t j = 0; j < 6; ++j) {
                Bullet* bullet = PatternFire::TakeBullet(projectile.m_FieldPosition);
                if (bullet == nullptr)
                    continue;
                Vector3 d = PatternFire::Turned(3.0f * static_cast<float>(j), b);
                // The sprite keeps the first direction; the bullet travels along the second.
                if (bullet->Init(m_Enemy, kArmRow, d, true, true, 160.0f + 10.0f * static_cast<float>(j), 0,
                                 kFirstBurst - c))
                    bullet->m_Direction = PatternFire::Turned(3.0f * static_cast<float>(5 - j), b);
            }
            b = PatternFire::Turned(45.0f, b);
        }
        wait = kArmInterval;
        if (!(c < -PatternFire::kMinimumStep))
            return;
        dt = -c;
    }
}

void EnemyBehaviour078::BurstFan(Shot& projectile, float dt)
{
    float& wait = projectile.m_ScratchFloats[1];
    for (;;) {
        wait -= dt;
        if (wait > PatternFire::kMinimumStep)
            return;
        const float c = wait;
        Vector3 a = AimFrom(projectile, Vector3(1, 0, 0));
        Vector3 at = projectile.m_FieldPosition;
        ShotUtil::FireFan(m_Enemy, kFanRow, at, a, 5, nullptr, 150.0f, 0, 72.0f, -c);
        wait = kFanInterval;
        if (!(c < -PatternFire::kMinimumStep))
            return;
        dt = -c;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour078, "Game.InGame", "EnemyBehaviour078", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour078;
    TarnicAddConstructor<EnemyBehaviour078>(b);
    b.Field("shotMover", &EnemyBehaviour078::m_ShotMover, kTarnicFieldPrivate);
    b.Field("volleyCount", &EnemyBehaviour078::m_VolleyCount);
    b.Field("timer", &EnemyBehaviour078::m_Timer);
    TARNIC_METHOD(b, EnemyBehaviour078, BurstFromShot);
})
