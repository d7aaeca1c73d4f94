#include "Game/InGame/enemies/bosses/b/EnemyBehaviour015.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour015::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.066668f;
    m_TurnSmoothTime = 0.8f;
}

void EnemyBehaviour015::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Accumulator = 0;
    m_Opening = true;
    m_Clock = -delay;
    AimAtPlayer(false, true);
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

float EnemyBehaviour015::FanStep() const
{
    if (m_Opening)
        return Easing::InOutQuad(90, 18, m_Clock * 0.5f);
    return (std::sin(m_Clock * 3.1415927f - 1.5707964f) + 1) * 10 + 18;
}

void EnemyBehaviour015::Update(float dt)
{
    if (!m_Busy)
        return;
    m_Clock += dt;
    if (m_Clock < 0)
        return;
    float step;
    if (m_Opening && m_Clock >= 2) {
        m_Opening = false;
        m_Clock -= 2;
        step = 18;
    } else {
        step = FanStep();
    }
    SetFanStep(step);
    TurnTowardPlayer(false, true, dt);
    while (m_Busy) {
        m_Accumulator += dt;
        if (m_Accumulator < m_Interval)
            return;
        const float leftover = m_Accumulator - m_Interval;
        for (int32_t i = 0; CanFire() && i < m_GunPortCount && i < m_GunPortDirections->GetLength(); ++i)
            ShotUtil::FireOne(m_Enemy, 9, m_GunPortScreenPositions[i], m_GunPortDirections[i], nullptr, 500, 0,
                              leftover);
        m_Accumulator = 0;
        if (!(leftover > BossBFire::kMinimumStep))
            return;
        dt = leftover;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour015, "Game.InGame", "EnemyBehaviour015", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour015;
    TarnicAddConstructor<EnemyBehaviour015>(b);
    b.Field("accumulator", &EnemyBehaviour015::m_Accumulator);
    b.Field("interval", &EnemyBehaviour015::m_Interval);
    b.Field("opening", &EnemyBehaviour015::m_Opening);
    b.Field("clock", &EnemyBehaviour015::m_Clock);
})
