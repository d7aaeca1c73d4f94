#include "Game/InGame/enemies/parts/g/EnemyBehaviour033.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour033::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_DropMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour033::DropBullet>(this);
}

void EnemyBehaviour033::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Timer = delay + 0.016667f;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour033::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) { return Volley(advance); });
}

float EnemyBehaviour033::Volley(float advance)
{
    AimAt(false, true, m_AimDirection);
    if (CanFire()) {
        const Vector3 gun = m_GunPortScreenPositions[0];
        Vector3 d = PatternFire::Turned(-45, m_GunPortDirections[0]);
        for (int32_t i = 0; i < 3; ++i) {
            if (Shot* orb = PatternFire::TakeShot(gun)) {
                orb->m_ScratchFloats[0] = 0;
                orb->SetHandlers(m_DropMover, nullptr);
                if (orb->Init(m_Enemy, kOrbRow, d, 150, 0, advance))
                    orb->SetValue(kOrbHitPoints, false);
            }
            d = PatternFire::Turned(45, d);
        }
    }
    if (++m_VolleyCount >= 3) {
        m_VolleyCount = 0;
        return 3.0000598f;
    }
    return 0.75001496f;
}

void EnemyBehaviour033::DropBullet(Ref<Shot> orb, float dt)
{
    float& timer = orb->m_ScratchFloats[0];
    timer -= dt;
    if (timer > PatternFire::kMinimumStep)
        return;
    if (Bullet* bullet = PatternFire::TakeBullet(orb->m_FieldPosition)) {
        Vector3 across = PatternFire::Turned(90, orb->m_Direction);
        bullet->Init(orb->m_Owner, kDropRow, across, true, true, 80, 0, -timer);
    }
    // The drop timer restarts whether or not the pool had a bullet.
    timer = kDropInterval;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour033, "Game.InGame", "EnemyBehaviour033", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour033;
    TarnicAddConstructor<EnemyBehaviour033>(b);
    b.Field("timer", &EnemyBehaviour033::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour033::m_VolleyCount);
    b.Field("dropMover", &EnemyBehaviour033::m_DropMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour033, Aim);
    TARNIC_METHOD(b, EnemyBehaviour033, DropBullet);
})
