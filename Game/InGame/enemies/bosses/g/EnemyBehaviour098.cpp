#include "Game/InGame/enemies/bosses/g/EnemyBehaviour098.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour098::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.066668f;
}

void EnemyBehaviour098::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Accumulator = -delay;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour098::Update(float dt)
{
    // Every step of the ticker (the frame and each repeat over its leftover) spins first.
    while (m_Busy) {
        // Kept within one turn so that a long fight loses no precision.
        m_Angle = std::fmod(m_Angle + dt * kSpin, 360.0f);
        m_Accumulator += dt;
        if (m_Accumulator < m_Interval)
            return;
        const float leftover = m_Accumulator - m_Interval;
        m_Accumulator = 0;
        FireVolley(leftover);
        if (!(leftover > PatternFire::kMinimumStep))
            return;
        dt = leftover;
    }
}

void EnemyBehaviour098::FireVolley(float advance)
{
    AimAlongBody();
    if (!CanFire())
        return;
    const Vector3 b = GetBaseBackward();
    const Vector3 v(b.x, b.z, 0);
    const int32_t ports =
        m_GunPortCount < m_GunPortScreenPositions->GetLength() ? m_GunPortCount : m_GunPortScreenPositions->GetLength();
    for (int32_t i = 0; i < ports; ++i) {
        Vector3 d = PatternFire::Turned(m_Angle + kPortTurn * static_cast<float>(i), v);
        ShotUtil::FireOne(m_Enemy, kRow, m_GunPortScreenPositions[i], d, nullptr, kSpeed, 0, advance);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour098, "Game.InGame", "EnemyBehaviour098", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour098;
    TarnicAddConstructor<EnemyBehaviour098>(b);
    b.Field("accumulator", &EnemyBehaviour098::m_Accumulator);
    b.Field("interval", &EnemyBehaviour098::m_Interval);
    b.Field("angle", &EnemyBehaviour098::m_Angle);
})
