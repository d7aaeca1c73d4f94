#include "Game/InGame/enemies/parts/c/EnemyBehaviour069.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour069::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.11666899f;
    // The gun ports point evenly over the full circle (none: nothing to spread).
    SetFanStep(m_GunPortCount > 0 ? 360.0f / static_cast<float>(m_GunPortCount) : 0.0f);
}

void EnemyBehaviour069::AimDefault()
{
    EnemyBehaviour::AimDefault();
    m_Spinning = false;
    m_BodyAngle = 0;
    m_FanAngle = 0;
    RefreshGunPorts(true, false);
}

void EnemyBehaviour069::Begin(float elapsed, float delay)
{
    m_BodyAngle = std::fmod(m_BodyAngle, 90.0f);
    AimAtAngle(true, false, m_BodyAngle);
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour069::Update(float dt)
{
    LeadingCountdown::RunWith(
        m_Timer, m_Interval, dt, m_Busy,
        [this](float step) {
            if (!m_Spinning)
                return;
            m_FanAngle += 60 * step;
            m_BodyAngle -= 30 * step;
            AimAtAngle(true, false, m_BodyAngle);
        },
        [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour069::FireVolley(float advance)
{
    if (!CanFire())
        return;
    for (int32_t i = 0; i < m_GunPortCount; ++i) {
        Vector3 d = PatternFire::Turned(m_FanAngle, m_GunPortDirections[i]);
        ShotUtil::FireFan(m_Enemy, kRow, m_GunPortScreenPositions[i], d, 4, nullptr, 180, 0, 90, advance);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour069, "Game.InGame", "EnemyBehaviour069", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour069;
    TarnicAddConstructor<EnemyBehaviour069>(b);
    b.Field("spinning", &EnemyBehaviour069::m_Spinning);
    b.Field("timer", &EnemyBehaviour069::m_Timer);
    b.Field("interval", &EnemyBehaviour069::m_Interval);
    b.Field("bodyAngle", &EnemyBehaviour069::m_BodyAngle);
    b.Field("fanAngle", &EnemyBehaviour069::m_FanAngle);
    TARNIC_METHOD(b, EnemyBehaviour069, StartSpin);
})
