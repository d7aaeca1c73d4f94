#include "Game/InGame/enemies/parts/l/PlainDataAssetB.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_CLASS(Game::InGame::PlainDataAssetB, "Game.InGame", "PlainDataAssetB",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<Game::InGame::PlainDataAssetB>(b); })
