#include "Game/InGame/enemies/bosses/b/EnemyBehaviour013.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour013::EnemyBehaviour013()
{
    m_FanCount = 2;
    m_Row = 2;
}

void EnemyBehaviour013::Setup(int32_t count, bool altRow, float angle)
{
    m_Angle = angle;
    m_FanCount = count;
    m_Row = altRow ? 24 : 2;
}

void EnemyBehaviour013::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + kInterval;
    m_Tick = 0;
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour013::Update(float dt)
{
    BossBFire::Countdown(m_Timer, dt, kInterval, BossBFire::kMinimumStep, m_Busy, [this](float advance) {
        // Wide fans leave a gap of four ticks in every sixteen.
        const bool gap = m_FanCount >= 5 && m_Tick >= 10 && m_Tick <= 13;
        if (!gap) {
            AimAtAngle(false, true, m_Angle);
            if (CanFire())
                ShotUtil::FireFan(m_Enemy, m_Row, m_GunPortScreenPositions[0], m_GunPortDirections[0], m_FanCount,
                                  nullptr, 500, 0, 35, advance);
        }
        m_Tick = (m_Tick + 1) % 16;
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour013, "Game.InGame", "EnemyBehaviour013", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour013;
    TarnicAddConstructor<EnemyBehaviour013>(b);
    b.Field("timer", &EnemyBehaviour013::m_Timer);
    b.Field("tick", &EnemyBehaviour013::m_Tick);
    b.Field("angle", &EnemyBehaviour013::m_Angle);
    b.Field("fanCount", &EnemyBehaviour013::m_FanCount);
    b.Field("row", &EnemyBehaviour013::m_Row);
    TARNIC_METHOD(b, EnemyBehaviour013, Setup);
})
