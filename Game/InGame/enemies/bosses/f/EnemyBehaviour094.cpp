#include "Game/InGame/enemies/bosses/f/EnemyBehaviour094.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void EnemyBehaviour094::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.083335f;
}

void EnemyBehaviour094::Begin(float elapsed, float delay)
{
    if (IsOwnerDisabled())
        return;
    m_Busy = true;
    m_Timer = delay;
    m_VolleyCount = 0;
    Update(elapsed);
}

void EnemyBehaviour094::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireVolley(advance);
        return m_Interval;
    });
}

void EnemyBehaviour094::FireVolley(float advance)
{
    if (m_VolleyCount == 0)
        AimAtPlayer(false, true);
    else
        AimAtTarget(false, true);
    if (CanFire())
        ShotUtil::FireFan(m_Enemy, kRow, m_GunPortScreenPositions[0], m_GunPortDirections[0],
                          kFirstCount - m_VolleyCount, nullptr, kSpeed, 0, kStep, advance);
    if (++m_VolleyCount >= kVolleys)
        m_Busy = false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour094, "Game.InGame", "EnemyBehaviour094", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour094;
    TarnicAddConstructor<EnemyBehaviour094>(b);
    b.Field("volleyCount", &EnemyBehaviour094::m_VolleyCount);
    b.Field("interval", &EnemyBehaviour094::m_Interval);
    b.Field("timer", &EnemyBehaviour094::m_Timer);
})
