// Game.InGame.IItemStart: what the enemies ask of an item after taking it from the item pool
// (the hub's itemPool, slot 9; sub-kind 0 the score and energy item, 2 the energy item that
// flies to a craft). The item classes implement it; the droppers need nothing else of them.
// Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game::InGame {

class IItemStart
{
    TARNIC_INTERFACE(IItemStart)

    // The item's look from row `row` of the item tables, with a value: its launch vector or
    // its heading.
    virtual void Setup(int32_t row, VorlaEngine::Vector3 value) = 0;
    // Makes the set-up item live.
    virtual void Start() = 0;
    // Sends the set-up item to that player's craft.
    virtual void StartForPlayer(int32_t playerIndex) = 0;
};

} // namespace Game::InGame
