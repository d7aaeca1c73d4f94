// Game.InGame.ICollisionOwner: what registers colliders (the player craft, enemy parts,
// bullets). The collision system reads only HasFlag(kNoCollision): such an owner's colliders
// are left out of every test. The other operations mean what each owner makes of them; the
// hit-box sets also ask for 32 (the owner is gone) and 8192 (it is seen through the
// perspective stage camera).
#pragma once

#include <cstdint>

#include "Game/framework/actors/ObjectId.h"
#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game::InGame {

class ICollisionOwner
{
    TARNIC_INTERFACE(ICollisionOwner)

    static constexpr int32_t kNoCollision = 1;
    static constexpr int32_t kGone = 32;
    static constexpr int32_t kPerspective = 8192;

    // Who is responsible (for a bullet, its shooter).
    virtual ObjectId get_OwnerId() = 0;
    virtual int32_t get_HitPoints() = 0;
    // The damage this owner deals when it hits.
    virtual int32_t get_ContactDamage() = 0;
    // Field position (x and y are used).
    virtual VorlaEngine::Vector3 GetPosition() = 0;
    virtual bool HasFlag(int32_t mask) = 0;
    virtual void SetFlag(int32_t mask) = 0;
    virtual void ClearFlag(int32_t mask) = 0;
    virtual void SetFlagTo(int32_t mask, bool on) = 0;
    virtual void ClearFlags() = 0;
};

} // namespace Game::InGame
