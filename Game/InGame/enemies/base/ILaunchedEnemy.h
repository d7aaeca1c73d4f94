// Game.InGame.ILaunchedEnemy: an enemy that another enemy spawns from the enemy pool and
// launches at once on one of its numbered patterns; Launch runs the enemy's first tick with
// dt (dt 0 only places it) and answers whether it lives on. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game::InGame {

class ILaunchedEnemy
{
    TARNIC_INTERFACE(ILaunchedEnemy)

    virtual bool Launch(int32_t pattern, float dt) = 0;
};

} // namespace Game::InGame
