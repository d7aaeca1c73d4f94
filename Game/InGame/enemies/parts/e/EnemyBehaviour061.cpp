#include "Game/InGame/enemies/parts/e/EnemyBehaviour061.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour061::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 6.0001197f;
}

void EnemyBehaviour061::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour061::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, m_Interval, dt, m_Busy, [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour061::FireVolley(float advance)
{
    if (!CanFire())
        return;
    const VorlaEngine::Quaternion step = PatternFire::Turn(9);
    for (int32_t i = 0; i < m_GunPortCount; ++i) {
        if (i == 0)
            AimAtAngle(false, false, 0);
        else if (i == 4)
            AimAtAngle(false, false, 4.5f);
        Vector3 d = PatternFire::Turned(-175.5f, m_GunPortDirections[i]);
        const Vector3 at = m_GunPortScreenPositions[i];
        for (int32_t k = 0; k < 40; ++k) {
            if (Bullet* bullet = PatternFire::TakeBullet(at))
                bullet->Init(m_Enemy, kRow, d, true, true, 200, 0, advance);
            d = step * d;
        }
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour061, "Game.InGame", "EnemyBehaviour061", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour061;
    TarnicAddConstructor<EnemyBehaviour061>(b);
    b.Field("timer", &EnemyBehaviour061::m_Timer);
    b.Field("interval", &EnemyBehaviour061::m_Interval);
})
