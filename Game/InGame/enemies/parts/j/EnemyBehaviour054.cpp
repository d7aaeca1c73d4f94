#include "Game/InGame/enemies/parts/j/EnemyBehaviour054.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour054::Setup(bool altRow, float duration)
{
    m_Duration = duration;
    m_Row = altRow ? 17 : 25;
}

void EnemyBehaviour054::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_Elapsed = 0;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour054::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, m_Interval, dt, m_Busy, [this](float advance) {
        m_Elapsed += m_Interval;
        if (m_Elapsed > m_Duration) {
            m_Busy = false;
            return;
        }
        FireVolley(advance);
    });
}

void EnemyBehaviour054::FireVolley(float advance)
{
    AimAtAngle(false, true, Easing::InOutQuad(6, -348, m_Elapsed / m_Duration));
    if (!CanFire())
        return;
    Vector3 d = PatternFire::Turned(-90, m_GunPortDirections[0]);
    for (int32_t group = 0; group < 2; ++group) {
        for (int32_t k = 0; k < 4; ++k)
            if (Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]))
                bullet->Init(m_Enemy, m_Row, d, true, true, 400 + 25.0f * k, 0, advance);
        d = PatternFire::Turned(180, d);
        m_Row = m_Row == 25 ? 17 : 25;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour054, "Game.InGame", "EnemyBehaviour054", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour054;
    TarnicAddConstructor<EnemyBehaviour054>(b);
    b.Field("elapsed", &EnemyBehaviour054::m_Elapsed);
    b.Field("duration", &EnemyBehaviour054::m_Duration);
    b.Field("timer", &EnemyBehaviour054::m_Timer);
    b.Field("interval", &EnemyBehaviour054::m_Interval);
    b.Field("row", &EnemyBehaviour054::m_Row);
    TARNIC_METHOD(b, EnemyBehaviour054, Setup);
})
