#include "Game/InGame/enemies/base/IPatternEnemy.h"

#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_INTERFACE(Game::InGame::IPatternEnemy, "Game.InGame", "IPatternEnemy",
                        [](TarnicClassBuilder& b) { TARNIC_METHOD(b, Game::InGame::IPatternEnemy, StartPattern); })
