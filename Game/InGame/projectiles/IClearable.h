// Game.InGame.IClearable: what the bullet pool holds and sweeps (bullets, the second
// projectile class, the bombs).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game::InGame {

class IClearable
{
    TARNIC_INTERFACE(IClearable)

    virtual bool get_IsHostile() = 0;
    // Ends the object: with `vanish` through its vanish animation, dropping an item of
    // itemKind (3: none) and grade itemIndex at its end.
    virtual void Cancel(bool vanish, int32_t itemKind, int32_t itemIndex) = 0;
};

} // namespace Game::InGame
