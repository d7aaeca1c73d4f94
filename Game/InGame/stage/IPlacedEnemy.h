// Game.InGame.IPlacedEnemy: what a pooled enemy spawned from a placement record does with it.
// The record, its part entries and its behaviour entries are byte offsets into the stage
// data (read with bounds-checked reads only). Slot order kept.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicObject.h"

namespace Game::InGame {

class IPlacedEnemy
{
    TARNIC_INTERFACE(IPlacedEnemy)
    // The record's own fields (hit points, score, look...); false when refused.
    virtual bool ApplyEntry(Ref<Array<uint8_t>> data, int32_t record) = 0;
    // Starts moving as the record says, along path (a movement path, or null).
    virtual bool StartMovement(Ref<Array<uint8_t>> data, int32_t record, Ref<System::Object> path) = 0;
    // Part i's guns from its entry and its first behaviour entry; the bytes of the part's
    // behaviour entries it read.
    virtual int32_t SetupGun(int32_t part, bool gunsOn, Ref<Array<uint8_t>> data, int32_t partEntry,
                             int32_t behaviourEntry) = 0;
};

} // namespace Game::InGame
