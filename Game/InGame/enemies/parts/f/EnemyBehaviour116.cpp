#include "Game/InGame/enemies/parts/f/EnemyBehaviour116.h"

#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void EnemyBehaviour116::Fire(float elapsed, float)
{
    AimAtPlayer(false, true);
    if (!CanFire())
        return;
    ShotUtil::FireFan(m_Enemy, kRow, m_GunPortScreenPositions[0], m_GunPortDirections[0], 5, nullptr, 250, 0, 4,
                      elapsed);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour116, "Game.InGame", "EnemyBehaviour116", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour116;
    TarnicAddConstructor<EnemyBehaviour116>(b);
    TARNIC_METHOD(b, EnemyBehaviour116, Fire);
})
