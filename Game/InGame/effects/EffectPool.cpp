#include "Game/InGame/effects/EffectPool.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_CLASS(Game::InGame::EffectPool, "Game.InGame", "EffectPool",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<Game::InGame::EffectPool>(b); })
