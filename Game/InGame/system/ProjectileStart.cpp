#include "Game/InGame/system/ProjectileStart.h"

#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_INTERFACE(Game::InGame::IBulletStart, "Game.InGame", "IBulletStart", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Game::InGame::IBulletStart, SetMover);
    TARNIC_METHOD(b, Game::InGame::IBulletStart, Init);
})

TARNIC_DEFINE_INTERFACE(Game::InGame::IShotStart, "Game.InGame", "IShotStart", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Game::InGame::IShotStart, SetHandlers);
    TARNIC_METHOD(b, Game::InGame::IShotStart, Init);
})
