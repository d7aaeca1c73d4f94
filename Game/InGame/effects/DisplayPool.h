// Game.InGame.DisplayPool: the pool of the displays (object kind 6): 0 score pop-up, 1 boss warning, 2 pause menu, 3
// stage-clear results, 4 game-over display, 5 stage-start banner, 6 resume countdown. It adds nothing to the pool but
// its constructor; the hub fills it from its prefab list at boot and creates every instance then.
#pragma once

#include "Game/framework/actors/ObjectPool.h"

namespace Game::InGame {

class DisplayPool final : public ObjectPool<Actor>
{
    TARNIC_CLASS_WITH_CTORS(DisplayPool, ObjectPool<Actor>)

    DisplayPool() = default;
};

} // namespace Game::InGame
