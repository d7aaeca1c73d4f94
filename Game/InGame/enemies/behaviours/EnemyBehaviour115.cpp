#include "Game/InGame/enemies/behaviours/EnemyBehaviour115.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/SplitShot.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour115::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_BulletMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour115::ReboundAtSide>(this);
}

void EnemyBehaviour115::Begin(float, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
}

void EnemyBehaviour115::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        AimAtAngle(false, true, VorlaEngine::Random::Range(-5.0f, 5.0f));
        if (CanFire()) {
            Vector3 d = PatternFire::Turned(kVolleyStart, m_GunPortDirections[0]);
            const Vector3 gun = m_GunPortScreenPositions[0];
            for (int32_t group = 0; group < 2; ++group) {
                for (int32_t k = 0; k < 10; ++k) {
                    const float speed = 250.0f + 15.0f * static_cast<float>(k);
                    SplitShot::FireParent(m_Enemy, gun, d, m_BulletMover, speed, advance);
                    SplitShot::FireParent(m_Enemy, gun, Vector3(-d.x, d.y, d.z), m_BulletMover, speed, advance);
                }
                d = PatternFire::Turned(kVolleyTurn, d);
            }
        }
        if (++m_VolleyCount >= kVolleys)
            Stop();
        return kInterval;
    });
}

void EnemyBehaviour115::ReboundAtSide(Ref<Bullet> bullet, float)
{
    const float x = bullet->m_FieldPosition.x;
    if (!(x < -kBand || x > kBand))
        return;
    const float back = SplitShot::StepBack(*bullet, 0, x > kBand ? kBand : -kBand);
    bullet->m_Direction.x = -bullet->m_Direction.x;
    SplitShot::Split(*bullet, PatternFire::Turned(kSplitStart, bullet->m_Direction), PatternFire::Turn(kSplitTurn), 2,
                     m_BulletMover, SplitShot::kParentRow, kLastRow, back);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour115, "Game.InGame", "EnemyBehaviour115", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour115;
    TarnicAddConstructor<EnemyBehaviour115>(b);
    b.Field("timer", &EnemyBehaviour115::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour115::m_VolleyCount);
    b.Field("bulletMover", &EnemyBehaviour115::m_BulletMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour115, ReboundAtSide);
})
