#include "Game/InGame/enemies/bosses/g/EnemyBehaviour099.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/g/BossGFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

void EnemyBehaviour099::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.43334198f;
    m_BulletMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour099::RaiseSortingLayer>(this);
}

void EnemyBehaviour099::Setup(bool positive)
{
    m_BaseAngle = VorlaEngine::Random::get_value() * 360.0f;
    m_AngleStep = positive ? kAngleStep : -kAngleStep;
}

void EnemyBehaviour099::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Accumulator = -delay;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour099::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, m_Interval, dt, m_Busy,
                            [this](float leftover) { FireVolley(leftover + kLead); });
}

void EnemyBehaviour099::FireVolley(float advance)
{
    if (!BossGFire::IsSilenced(m_OwnerPart)) {
        AimAtAngle(false, true, m_BaseAngle + m_AngleStep * static_cast<float>(m_VolleyCount));
        if (CanFire())
            ShotUtil::FireFan(m_Enemy, kRow, m_GunPortScreenPositions[0], m_GunPortDirections[0], kCount, m_BulletMover,
                              kSpeed, 0, kStep, advance);
    }
    ++m_VolleyCount;
}

void EnemyBehaviour099::RaiseSortingLayer(Ref<Bullet> bullet, float)
{
    if (bullet)
        BossGFire::RaiseSortingLayer(*bullet);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour099, "Game.InGame", "EnemyBehaviour099", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour099;
    TarnicAddConstructor<EnemyBehaviour099>(b);
    b.Field("volleyCount", &EnemyBehaviour099::m_VolleyCount);
    b.Field("accumulator", &EnemyBehaviour099::m_Accumulator);
    b.Field("interval", &EnemyBehaviour099::m_Interval);
    b.Field("baseAngle", &EnemyBehaviour099::m_BaseAngle);
    b.Field("angleStep", &EnemyBehaviour099::m_AngleStep);
    b.Field("bulletMover", &EnemyBehaviour099::m_BulletMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour099, RaiseSortingLayer);
})
