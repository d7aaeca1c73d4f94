// Game.InGame.IEscortEnemy: an enemy that a boss spawns from the enemy pool to fly with it
// and later sends away; Leave starts its exit (a second call does nothing). A boss keeps the
// spawned enemy only when it answers this interface. Main thread only.
#pragma once

#include "Platform/tarnic/TarnicObject.h"

namespace Game::InGame {

class IEscortEnemy
{
    TARNIC_INTERFACE(IEscortEnemy)

    virtual void Leave() = 0;
};

} // namespace Game::InGame
