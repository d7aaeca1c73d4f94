#include "Game/InGame/enemies/bosses/a/EnemyBehaviour004.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour004::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_BurstHandler = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour004::Burst>(this);
}

void EnemyBehaviour004::Begin(float, float delay)
{
    if (IsOwnerDisabled())
        return;
    m_Busy = true;
    m_ShotCount = 0;
    m_Timer = delay + 0.016667f;
}

void EnemyBehaviour004::Update(float dt)
{
    if (!m_Busy)
        return;
    m_Timer -= dt;
    if (m_Timer > PatternFire::kMinimumStep)
        return;
    AimAt(false, true, m_AimDirection);
    if (CanFire())
        ShotUtil::FireSpecial(m_Enemy, kRow, m_GunPortScreenPositions[0], m_GunPortDirections[0], m_BurstHandler,
                              620 + VorlaEngine::Random::Range(-80.0f, 80.0f), -720, -m_Timer);
    m_Timer += kInterval;
    if (++m_ShotCount >= kShots)
        m_Busy = false;
}

void EnemyBehaviour004::Burst(Ref<Shot> shot, float)
{
    if (shot->m_Speed > PatternFire::kMinimumStep)
        return;
    shot->SetHandlers(nullptr, nullptr);
    Vector3 position = shot->m_FieldPosition;
    Ref<Actor> shooter = shot->m_Owner;
    shot->Cancel(true, 3, 0);
    if (!m_GunPortDirections || m_GunPortDirections->GetLength() < 1)
        return;
    Vector3 direction = m_GunPortDirections[0];
    for (float speed : {160.0f, 180.0f, 200.0f})
        ShotUtil::FireFan(shooter, kRingRow, position, direction, 20, nullptr, speed, 0, 18, 0);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour004, "Game.InGame", "EnemyBehaviour004", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour004;
    TarnicAddConstructor<EnemyBehaviour004>(b);
    b.Field("shotCount", &EnemyBehaviour004::m_ShotCount);
    b.Field("timer", &EnemyBehaviour004::m_Timer);
    b.Field("burstHandler", &EnemyBehaviour004::m_BurstHandler, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour004, Burst);
})
