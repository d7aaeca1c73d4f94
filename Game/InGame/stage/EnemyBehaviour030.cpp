#include "Game/InGame/stage/EnemyBehaviour030.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour030::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Accumulator = kInterval - delay;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour030::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, kInterval, dt, m_Busy, [this](float advance) { Volley(advance); });
}

void EnemyBehaviour030::Volley(float advance)
{
    AimAtPlayer(false, true);
    if (!CanFire())
        return;
    Vector3 d = PatternFire::Turned(-20, m_GunPortDirections[0]);
    for (int32_t i = 0; i < 5; ++i) {
        if (Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]))
            bullet->Init(m_Enemy, kRow, d, true, true, 100, 0, advance);
        d = PatternFire::Turned(10, d);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour030, "Game.InGame", "EnemyBehaviour030", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour030;
    TarnicAddConstructor<EnemyBehaviour030>(b);
    b.Field("accumulator", &EnemyBehaviour030::m_Accumulator);
})
