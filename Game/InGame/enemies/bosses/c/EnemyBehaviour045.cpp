#include "Game/InGame/enemies/bosses/c/EnemyBehaviour045.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour045::EnemyBehaviour045()
{
    m_FanSpeed = 250;
    m_FanDirection = Vector3(0, -1, 0);
}

void EnemyBehaviour045::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_BurstPause = 0.40000796f;
    m_Interval = 0.083335f;
}

void EnemyBehaviour045::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_BurstCount = 0;
    m_Accumulator = m_Interval - delay;
    m_ShotCount = 0;
    m_ShotsPerBurst = 4;
    m_FanSpeed = 250;
    m_FanStepAngle = VorlaEngine::Random::Range(50.0f, 100.0f);
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour045::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, m_Interval, dt, m_Busy, [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour045::FireVolley(float advance)
{
    if (m_ShotCount == 0) {
        AimAtPlayer(false, true);
        if (CanFire())
            m_FanDirection = PatternFire::Turned(VorlaEngine::Random::Range(-10.0f, 10.0f), m_GunPortDirections[0]);
    } else {
        AimAtTarget(false, true);
    }
    if (CanFire()) {
        ShotUtil::FireOne(m_Enemy, 25, m_GunPortScreenPositions[0], m_GunPortDirections[0], nullptr, 400, 0, advance);
        ShotUtil::FireFan(m_Enemy, 19, m_GunPortScreenPositions[0], m_FanDirection, 4, nullptr, m_FanSpeed, 0,
                          m_FanStepAngle, advance);
    }
    m_FanSpeed += 40;
    m_FanStepAngle -= 2;
    if (++m_ShotCount < m_ShotsPerBurst)
        return;
    // Bursts of 4, 5, 6, 7, 8 and 9 shots.
    if (++m_BurstCount >= 6) {
        m_Busy = false;
        return;
    }
    m_Accumulator = -m_BurstPause;
    m_ShotCount = 0;
    m_ShotsPerBurst += 1;
    m_FanSpeed = 250;
    m_FanStepAngle = VorlaEngine::Random::Range(50.0f, 100.0f);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour045, "Game.InGame", "EnemyBehaviour045", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour045;
    TarnicAddConstructor<EnemyBehaviour045>(b);
    b.Field("burstPause", &EnemyBehaviour045::m_BurstPause);
    b.Field("burstCount", &EnemyBehaviour045::m_BurstCount);
    b.Field("accumulator", &EnemyBehaviour045::m_Accumulator);
    b.Field("interval", &EnemyBehaviour045::m_Interval);
    b.Field("shotCount", &EnemyBehaviour045::m_ShotCount);
    b.Field("shotsPerBurst", &EnemyBehaviour045::m_ShotsPerBurst);
    b.Field("fanSpeed", &EnemyBehaviour045::m_FanSpeed);
    b.Field("fanStepAngle", &EnemyBehaviour045::m_FanStepAngle);
    b.Field("fanDirection", &EnemyBehaviour045::m_FanDirection);
})
