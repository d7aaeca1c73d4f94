#include "Game/InGame/enemies/bosses/b/EnemyBehaviour021.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour021::Begin(float elapsed, float)
{
    m_Busy = true;
    m_ShotCount = 0;
    m_Accumulator = 0;
    m_SeriesCount = 0;
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour021::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, kInterval, dt, m_Busy, [this](float advance) { Volley(advance); });
}

void EnemyBehaviour021::Volley(float advance)
{
    m_Accumulator = 0;
    AimAtPlayer(false, true);
    if (CanFire()) {
        if (m_ShotCount % 2 == 1) {
            // A ring of sixteen shootable orbs.
            const VorlaEngine::Quaternion step = PatternFire::Turn(22.5f);
            Vector3 d = PatternFire::Turned(-168.75f, m_GunPortDirections[0]);
            for (int32_t k = 0; k < 16; ++k, d = step * d) {
                Shot* orb = PatternFire::TakeShot(m_GunPortScreenPositions[0]);
                if (orb != nullptr && orb->Init(m_Enemy, 13, d, 400, 0, advance))
                    orb->SetValue(2500, false);
            }
            PatternFire::PlayCue(ShotUtil::kSpecialSoundCue);
        } else {
            ShotUtil::FireFan(m_Enemy, 17, m_GunPortScreenPositions[0], m_GunPortDirections[0], 17, nullptr, 400, 0,
                              22.5f, advance);
        }
    }
    if (++m_ShotCount >= 12) {
        m_ShotCount = 0;
        m_Accumulator -= 0.50000995f;
        if (++m_SeriesCount >= 3)
            m_Busy = false;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour021, "Game.InGame", "EnemyBehaviour021", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour021;
    TarnicAddConstructor<EnemyBehaviour021>(b);
    b.Field("shotCount", &EnemyBehaviour021::m_ShotCount);
    b.Field("accumulator", &EnemyBehaviour021::m_Accumulator);
    b.Field("seriesCount", &EnemyBehaviour021::m_SeriesCount);
})
