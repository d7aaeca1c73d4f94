#include "Game/InGame/items/ItemPool.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_CLASS(Game::InGame::ItemPool, "Game.InGame", "ItemPool",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<Game::InGame::ItemPool>(b); })
