#include "Game/InGame/enemies/bosses/c/EnemyBehaviour040.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour040::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_BackMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour040::MoveBack>(this);
    m_SideMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour040::MoveSide>(this);
}

void EnemyBehaviour040::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Timer = delay + 0.016667f;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour040::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireVolley(advance);
        return 0.0f;
    });
}

void EnemyBehaviour040::FireVolley(float advance)
{
    // One volley per attack.
    m_VolleyCount += 1;
    m_Busy = false;
    AimAt(false, true, Vector3(1, 0, 0));
    if (!CanFire())
        return;
    const Vector3 gun = m_GunPortScreenPositions[0];
    const Vector3 aim = m_GunPortDirections[0];
    const VorlaEngine::Quaternion turn = PatternFire::Turn(2);
    Vector3 d = PatternFire::Turned(-6, aim);
    for (int32_t i = 0; i < 7; ++i, d = turn * d) {
        Bullet* bullet = PatternFire::TakeBullet(gun);
        if (bullet == nullptr)
            continue;
        bullet->m_ScratchFloats[0] = 250 + 20 * std::cos(((static_cast<float>(i) - 3.5f) * 30 + 180) * kDegrees);
        bullet->m_ScratchFloats[1] = 0;
        bullet->m_ScratchVector = -aim;
        bullet->SetMover(m_BackMover);
        bullet->Init(m_Enemy, 22, d, true, true, 350, 0, advance);
    }
    d = PatternFire::Turned(-6, aim);
    for (int32_t j = 0; j < 7; ++j, d = turn * d) {
        Bullet* bullet = PatternFire::TakeBullet(gun + Vector3(20, 0, 0));
        if (bullet == nullptr || !bullet->Init(m_Enemy, 22, d, true, true, 350, 0, advance))
            continue;
        bullet->SetMover(m_SideMover);
        bullet->m_ScratchFloats[0] = kSideAcceleration[j];
        bullet->m_ScratchFloats[1] = 0;
    }
}

void EnemyBehaviour040::MoveBack(Ref<Bullet> bullet, float dt)
{
    Bullet& b = *bullet;
    b.m_FieldPosition = b.m_FieldPosition + b.m_ScratchVector * (b.m_ScratchFloats[1] * dt);
    b.m_ScratchFloats[1] += b.m_ScratchFloats[0] * dt;
}

void EnemyBehaviour040::MoveSide(Ref<Bullet> bullet, float dt)
{
    Bullet& b = *bullet;
    b.m_FieldPosition.x += b.m_ScratchFloats[1] * dt;
    b.m_ScratchFloats[1] += b.m_ScratchFloats[0] * dt;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour040, "Game.InGame", "EnemyBehaviour040", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour040;
    TarnicAddConstructor<EnemyBehaviour040>(b);
    b.Field("timer", &EnemyBehaviour040::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour040::m_VolleyCount);
    b.Field("backMover", &EnemyBehaviour040::m_BackMover, kTarnicFieldPrivate);
    b.Field("sideMover", &EnemyBehaviour040::m_SideMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour040, MoveBack);
    TARNIC_METHOD(b, EnemyBehaviour040, MoveSide);
})
