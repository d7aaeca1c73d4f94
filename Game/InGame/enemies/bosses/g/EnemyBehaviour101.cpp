#include "Game/InGame/enemies/bosses/g/EnemyBehaviour101.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void EnemyBehaviour101::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.066668f;
}

void EnemyBehaviour101::Begin(float elapsed, float)
{
    m_Busy = true;
    m_Accumulator = 0;
    m_Speed = kSpeed;
    m_VolleyCount = 0;
    AimAtPlayer(false, true);
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour101::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, m_Interval, dt, m_Busy, [this](float leftover) { FireVolley(leftover); });
}

void EnemyBehaviour101::FireVolley(float advance)
{
    if (CanFire())
        ShotUtil::FireFan(m_Enemy, kRow, m_GunPortScreenPositions[0], m_GunPortDirections[0], kCount, nullptr, m_Speed,
                          0, kStep, advance);
    m_Speed += kSpeedStep;
    RotateAimBy(false, false, kTurn);
    if (++m_VolleyCount >= kVolleys)
        m_Busy = false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour101, "Game.InGame", "EnemyBehaviour101", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour101;
    TarnicAddConstructor<EnemyBehaviour101>(b);
    b.Field("speed", &EnemyBehaviour101::m_Speed);
    b.Field("volleyCount", &EnemyBehaviour101::m_VolleyCount);
    b.Field("accumulator", &EnemyBehaviour101::m_Accumulator);
    b.Field("interval", &EnemyBehaviour101::m_Interval);
})
