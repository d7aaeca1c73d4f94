#include "Game/InGame/effects/DisplayPool.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_CLASS(Game::InGame::DisplayPool, "Game.InGame", "DisplayPool",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<Game::InGame::DisplayPool>(b); })
