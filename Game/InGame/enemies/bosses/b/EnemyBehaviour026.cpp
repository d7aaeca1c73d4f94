#include "Game/InGame/enemies/bosses/b/EnemyBehaviour026.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour026::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Timer = delay + BossBFire::kFirstWait;
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour026::Update(float dt)
{
    BossBFire::Countdown(m_Timer, dt, 0.133336f, BossBFire::kFirstWait, m_Busy, [this](float advance) {
        AimAtAngle(false, true, 0);
        if (CanFire()) {
            // Eight orbs from -28 degrees, 8 apart; they slow down when hit.
            const VorlaEngine::Quaternion step = PatternFire::Turn(8);
            Vector3 d = PatternFire::Turned(-28, m_GunPortDirections[0]);
            for (int32_t k = 0; k < 8; ++k, d = step * d) {
                Shot* orb = PatternFire::TakeShot(m_GunPortScreenPositions[0]);
                if (orb != nullptr && orb->Init(m_Enemy, 14, d, 500, 0, advance))
                    orb->SetValue(2500, true);
            }
        }
        if (++m_VolleyCount >= 8)
            m_Busy = false;
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour026, "Game.InGame", "EnemyBehaviour026", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour026;
    TarnicAddConstructor<EnemyBehaviour026>(b);
    b.Field("volleyCount", &EnemyBehaviour026::m_VolleyCount);
    b.Field("timer", &EnemyBehaviour026::m_Timer);
})
