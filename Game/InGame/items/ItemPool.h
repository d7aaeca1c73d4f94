// Game.InGame.ItemPool: the pool of the item actors (object kind 5). It adds nothing to the pool but its constructor;
// the hub fills it from its prefab list at boot and creates every instance then.
#pragma once

#include "Game/framework/actors/ObjectPool.h"

namespace Game::InGame {

class ItemPool final : public ObjectPool<Actor>
{
    TARNIC_CLASS_WITH_CTORS(ItemPool, ObjectPool<Actor>)

    ItemPool() = default;
};

} // namespace Game::InGame
