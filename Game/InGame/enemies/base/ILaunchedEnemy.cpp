#include "Game/InGame/enemies/base/ILaunchedEnemy.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_INTERFACE(Game::InGame::ILaunchedEnemy, "Game.InGame", "ILaunchedEnemy",
                        [](TarnicClassBuilder& b) { TARNIC_METHOD(b, Game::InGame::ILaunchedEnemy, Launch); })
