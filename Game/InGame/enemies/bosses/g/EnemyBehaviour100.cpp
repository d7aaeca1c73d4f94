#include "Game/InGame/enemies/bosses/g/EnemyBehaviour100.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/g/BossGFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void EnemyBehaviour100::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 1.5000299f;
    m_BulletMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour100::RaiseSortingLayer>(this);
}

void EnemyBehaviour100::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_PortIndex = 0;
    m_Accumulator = -delay;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour100::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, m_Interval, dt, m_Busy, [this](float leftover) { FireVolley(leftover); });
}

void EnemyBehaviour100::FireVolley(float advance)
{
    if (!BossGFire::IsSilenced(m_OwnerPart)) {
        RefreshGunPorts(false, true);
        if (CanFire() && m_PortIndex < m_GunPortScreenPositions->GetLength())
            ShotUtil::FireFan(m_Enemy, kRow, m_GunPortScreenPositions[m_PortIndex], m_GunPortDirections[m_PortIndex],
                              kCount, m_BulletMover, kSpeed, 0, kStep, advance);
    }
    if (++m_PortIndex >= m_GunPortCount)
        m_Busy = false;
}

void EnemyBehaviour100::RaiseSortingLayer(Ref<Bullet> bullet, float)
{
    if (bullet)
        BossGFire::RaiseSortingLayer(*bullet);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour100, "Game.InGame", "EnemyBehaviour100", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour100;
    TarnicAddConstructor<EnemyBehaviour100>(b);
    b.Field("portIndex", &EnemyBehaviour100::m_PortIndex);
    b.Field("accumulator", &EnemyBehaviour100::m_Accumulator);
    b.Field("interval", &EnemyBehaviour100::m_Interval);
    b.Field("bulletMover", &EnemyBehaviour100::m_BulletMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour100, RaiseSortingLayer);
})
