// Game.InGame.ICollisionOwner: what owns colliders (the player craft, enemy parts). The
// collision system and the hit-box sets ask it for its state flags: 32 the owner is gone,
// 8192 it is seen through the perspective stage camera.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game::InGame {

class ICollisionOwner
{
    TARNIC_INTERFACE(ICollisionOwner)

    static constexpr int32_t kGone = 32;
    static constexpr int32_t kPerspective = 8192;

    virtual bool HasFlag(int32_t mask) = 0;
};

} // namespace Game::InGame
