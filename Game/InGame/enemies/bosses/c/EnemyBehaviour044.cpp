#include "Game/InGame/enemies/bosses/c/EnemyBehaviour044.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour044::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.50000995f;
}

void EnemyBehaviour044::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Accumulator = m_Interval - delay;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour044::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, m_Interval, dt, m_Busy, [this](float advance) {
        AimAtPlayer(false, true);
        if (CanFire())
            ShotUtil::FireFan(m_Enemy, 6, m_GunPortScreenPositions[0], m_GunPortDirections[0], 2, nullptr, 430, 0, 2,
                              advance);
        if (++m_VolleyCount >= 11)
            m_Busy = false;
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour044, "Game.InGame", "EnemyBehaviour044", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour044;
    TarnicAddConstructor<EnemyBehaviour044>(b);
    b.Field("accumulator", &EnemyBehaviour044::m_Accumulator);
    b.Field("interval", &EnemyBehaviour044::m_Interval);
    b.Field("volleyCount", &EnemyBehaviour044::m_VolleyCount);
})
