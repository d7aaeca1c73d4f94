#include "Game/InGame/system/ItemStart.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_INTERFACE(Game::InGame::IItemStart, "Game.InGame", "IItemStart", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Game::InGame::IItemStart, Setup);
    TARNIC_METHOD(b, Game::InGame::IItemStart, Start);
    TARNIC_METHOD(b, Game::InGame::IItemStart, StartForPlayer);
})
