#include "Game/InGame/enemies/guns/EnemyBehaviour036.h"

#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour036::FireSpecialAt(int32_t gunPort, float speed, float advance, float turn)
{
    Vector3 d;
    if (PortDirection(gunPort, turn, d))
        ShotUtil::FireSpecial(m_Enemy, kSpecialRow, m_GunPortScreenPositions[gunPort], d, nullptr, speed, 0, advance);
}

void EnemyBehaviour036::FireSpecialFanAt(int32_t gunPort, int32_t count, float speed, float step, float advance,
                                         float turn)
{
    Vector3 d;
    if (PortDirection(gunPort, turn, d))
        ShotUtil::FireSpecialFan(m_Enemy, kSpecialRow, m_GunPortScreenPositions[gunPort], d, count, nullptr, speed, 0,
                                 step, advance);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour036, "Game.InGame", "EnemyBehaviour036", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour036;
    TarnicAddConstructor<EnemyBehaviour036>(b);
    TARNIC_METHOD(b, EnemyBehaviour036, IsTurnDone);
    TARNIC_METHOD(b, EnemyBehaviour036, FireSpecialAt);
    TARNIC_METHOD(b, EnemyBehaviour036, FireSpecialFanAt);
})
