#include "Game/InGame/enemies/bosses/f/EnemyBehaviour095.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void EnemyBehaviour095::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.50000995f;
    m_TurnRate = kTurnRate;
}

void EnemyBehaviour095::AimDefault()
{
    EnemyBehaviour::AimDefault();
    RefreshGunPorts(false, true);
}

void EnemyBehaviour095::Begin(float elapsed, float)
{
    if (IsOwnerDisabled())
        return;
    m_Busy = true;
    m_Accumulator = 0;
    m_VolleyCount = 0;
    m_Angle = 0;
    AimAtAngle(false, true, 0);
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour095::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, m_Interval, dt, m_Busy, [this](float leftover) {
        m_Angle = std::fmod(m_Angle + m_Interval * m_TurnRate, 360.0f);
        AimAtAngle(false, true, m_Angle);
        FireVolley(leftover);
    });
}

void EnemyBehaviour095::FireVolley(float advance)
{
    if (CanFire())
        ShotUtil::FireFan(m_Enemy, kRow, m_GunPortScreenPositions[0], m_GunPortDirections[0], kCount, nullptr, kSpeed,
                          0, kStep, advance);
    if (++m_VolleyCount >= kVolleys)
        m_Busy = false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour095, "Game.InGame", "EnemyBehaviour095", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour095;
    TarnicAddConstructor<EnemyBehaviour095>(b);
    b.Field("accumulator", &EnemyBehaviour095::m_Accumulator);
    b.Field("interval", &EnemyBehaviour095::m_Interval);
    b.Field("volleyCount", &EnemyBehaviour095::m_VolleyCount);
    b.Field("angle", &EnemyBehaviour095::m_Angle);
    b.Field("turnRate", &EnemyBehaviour095::m_TurnRate);
})
