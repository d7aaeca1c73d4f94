#include "Game/InGame/enemies/bosses/c/EnemyBehaviour041.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour041::EnemyBehaviour041()
{
    m_Speed = 320;
}

void EnemyBehaviour041::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_FanCount = 0;
    m_Speed = 320;
    m_Timer = delay + 0.016667f;
    m_WaveCount = 0;
    AimAtPlayer(false, true);
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour041::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireVolley(advance);
        return m_Timer;
    });
}

void EnemyBehaviour041::FireVolley(float advance)
{
    // Four waves of four fans: wave w fans have w + 5 bullets, rows 23 and 9 by wave.
    if (CanFire())
        ShotUtil::FireFan(m_Enemy, m_WaveCount % 2 == 1 ? 9 : 23, m_GunPortScreenPositions[0], m_GunPortDirections[0],
                          m_WaveCount + 5, nullptr, m_Speed, 0, 20, advance);
    m_Speed += 50;
    m_Timer = 0.050000995f;
    if (++m_FanCount < 4)
        return;
    if (++m_WaveCount < 4) {
        m_Timer = 0.15000299f;
        m_FanCount = 0;
        m_Speed = 320;
        AimAtPlayer(false, true);
    } else {
        m_Busy = false;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour041, "Game.InGame", "EnemyBehaviour041", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour041;
    TarnicAddConstructor<EnemyBehaviour041>(b);
    b.Field("waveCount", &EnemyBehaviour041::m_WaveCount);
    b.Field("timer", &EnemyBehaviour041::m_Timer);
    b.Field("fanCount", &EnemyBehaviour041::m_FanCount);
    b.Field("speed", &EnemyBehaviour041::m_Speed);
})
