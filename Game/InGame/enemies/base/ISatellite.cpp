#include "Game/InGame/enemies/base/ISatellite.h"

#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

using Game::InGame::ISatellite;
using Game::InGame::ISatelliteHost;

TARNIC_DEFINE_INTERFACE(ISatellite, "Game.InGame", "ISatellite", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ISatellite, SetHost);
    TARNIC_METHOD(b, ISatellite, StartStep);
    TARNIC_METHOD(b, ISatellite, IsIdle);
})

TARNIC_DEFINE_INTERFACE(ISatelliteHost, "Game.InGame", "ISatelliteHost",
                        [](TarnicClassBuilder& b) { TARNIC_METHOD(b, ISatelliteHost, GetHostStageIndex); })
