#include "Game/InGame/enemies/guns/EnemyBehaviour037.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void EnemyBehaviour037::Init(Ref<System::Object> owner)
{
    CommandableTurret::Init(owner);
    m_TurnSmoothTime = 0.6f;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour037, "Game.InGame", "EnemyBehaviour037",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<Game::InGame::EnemyBehaviour037>(b); })
