// Game.InGame.ItemPool: the pool of the item actors (hub slot 9, object kind 5): row 0 the
// field item, 1 the ground item, 2 the trail item. The hub fills it from its prefab list at
// boot and creates every instance then. Its two sweeps walk the active items in active-list
// order with visitors made once by the constructor. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/ObjectPool.h"

namespace Game::InGame {

class ItemPool final : public ObjectPool<Actor>
{
    TARNIC_CLASS_WITH_CTORS(ItemPool, ObjectPool<Actor>)

    static constexpr int32_t kFieldRow = 0;
    static constexpr int32_t kGroundRow = 1;
    static constexpr int32_t kTrailRow = 2;

    ItemPool();

    // Every live item with a player for its position (gone or hidden players do not count)
    // homes to that player.
    void AttractAll();
    // The summed value of the live trail items.
    int32_t SumTrailItemValue();

    Ref<ItemAction<Ref<Actor>>> m_AttractEach;
    Ref<ItemAction<Ref<Actor>>> m_SumTrailEach;

    // ---- internal: the visitors' methods ----
    void AttractOne(Ref<Actor> item);
    void SumTrailOne(Ref<Actor> item);
};

} // namespace Game::InGame
