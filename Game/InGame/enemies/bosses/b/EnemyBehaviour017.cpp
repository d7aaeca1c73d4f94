#include "Game/InGame/enemies/bosses/b/EnemyBehaviour017.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour017::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.33334f;
    m_Pause = 1.0000199f;
}

void EnemyBehaviour017::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_ShotCount = 0;
    m_Accumulator = -delay;
    m_BurstCount = 0;
    AimAtPlayer(false, true);
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour017::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, m_Interval, dt, m_Busy, [this](float advance) {
        AimAtPlayer(false, true);
        if (CanFire())
            ShotUtil::FireFan(m_Enemy, 7, m_GunPortScreenPositions[0], m_GunPortDirections[0], 13, nullptr, 380, 0,
                              27.692308f, advance);
        if (++m_ShotCount >= 5) {
            AimAtPlayer(false, true);
            m_ShotCount = 0;
            m_Accumulator -= m_Pause;
            if (++m_BurstCount >= 2)
                m_Busy = false;
        }
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour017, "Game.InGame", "EnemyBehaviour017", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour017;
    TarnicAddConstructor<EnemyBehaviour017>(b);
    b.Field("shotCount", &EnemyBehaviour017::m_ShotCount);
    b.Field("accumulator", &EnemyBehaviour017::m_Accumulator);
    b.Field("interval", &EnemyBehaviour017::m_Interval);
    b.Field("pause", &EnemyBehaviour017::m_Pause);
    b.Field("burstCount", &EnemyBehaviour017::m_BurstCount);
})
