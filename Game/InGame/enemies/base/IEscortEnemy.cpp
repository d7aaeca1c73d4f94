#include "Game/InGame/enemies/base/IEscortEnemy.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_INTERFACE(Game::InGame::IEscortEnemy, "Game.InGame", "IEscortEnemy",
                        [](TarnicClassBuilder& b) { TARNIC_METHOD(b, Game::InGame::IEscortEnemy, Leave); })
