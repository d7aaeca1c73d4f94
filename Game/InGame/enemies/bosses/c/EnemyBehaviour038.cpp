#include "Game/InGame/enemies/bosses/c/EnemyBehaviour038.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour038::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.10000199f;
}

void EnemyBehaviour038::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_ShotCount = 0;
    m_Accumulator = m_Interval - delay - VorlaEngine::Random::Range(0.0f, 0.8f);
    m_BurstPause = VorlaEngine::Random::Range(0.0f, 0.3f) + 0.6f;
    m_BurstCount = 0;
    AimAt(false, true, Vector3(1, 0, 0));
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour038::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, m_Interval, dt, m_Busy, [this](float advance) {
        AimAtTarget(false, true);
        if (CanFire())
            ShotUtil::FireOne(m_Enemy, 0, m_GunPortScreenPositions[0], m_GunPortDirections[0], nullptr, 450, 0,
                              advance);
        if (++m_ShotCount < 5)
            return;
        if (++m_BurstCount >= 3) {
            m_Busy = false;
            return;
        }
        m_ShotCount = 0;
        m_Accumulator = -m_BurstPause;
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour038, "Game.InGame", "EnemyBehaviour038", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour038;
    TarnicAddConstructor<EnemyBehaviour038>(b);
    b.Field("burstPause", &EnemyBehaviour038::m_BurstPause);
    b.Field("burstCount", &EnemyBehaviour038::m_BurstCount);
    b.Field("accumulator", &EnemyBehaviour038::m_Accumulator);
    b.Field("interval", &EnemyBehaviour038::m_Interval);
    b.Field("shotCount", &EnemyBehaviour038::m_ShotCount);
})
