#include "Game/InGame/enemies/bosses/f/EnemyBehaviour096.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void EnemyBehaviour096::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_TurnSmoothTime = 0.2f;
    m_BurstPause = 2.16671f;
    m_Interval = 0.20000398f;
}

void EnemyBehaviour096::AimDefault()
{
    EnemyBehaviour::AimDefault();
    m_Row = 0;
}

void EnemyBehaviour096::Begin(float elapsed, float delay)
{
    if (IsOwnerDisabled())
        return;
    m_Busy = true;
    m_ShotCount = 0;
    m_Speed = kSpeed;
    m_Timer = delay;
    AimAtPlayer(false, true);
    FireStep(elapsed);
}

void EnemyBehaviour096::Update(float dt)
{
    if (!m_Busy)
        return;
    TurnTowardPlayer(false, true, dt);
    FireStep(dt);
}

void EnemyBehaviour096::FireStep(float dt)
{
    m_Timer -= dt;
    if (m_Timer > PatternFire::kMinimumStep)
        return;
    if (CanFire())
        ShotUtil::FireOne(m_Enemy, m_Row, m_GunPortScreenPositions[0], m_GunPortDirections[0], nullptr, m_Speed, 0,
                          -m_Timer);
    if (++m_ShotCount >= kBurst) {
        m_Timer += m_BurstPause;
        m_ShotCount = 0;
        m_Speed = kSpeed;
    } else {
        m_Timer += m_Interval;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour096, "Game.InGame", "EnemyBehaviour096", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour096;
    TarnicAddConstructor<EnemyBehaviour096>(b);
    b.Field("speed", &EnemyBehaviour096::m_Speed);
    b.Field("burstPause", &EnemyBehaviour096::m_BurstPause);
    b.Field("shotCount", &EnemyBehaviour096::m_ShotCount);
    b.Field("interval", &EnemyBehaviour096::m_Interval);
    b.Field("timer", &EnemyBehaviour096::m_Timer);
    b.Field("row", &EnemyBehaviour096::m_Row);
})
