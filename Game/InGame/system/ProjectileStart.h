// Game.InGame.IBulletStart and Game.InGame.IShotStart: what the shot helpers and the
// player's gun ask of a pooled projectile after taking it from the bullet pool (the hub's
// bulletPool, slot 8; sub-kind 0 hostile bullet, 1 player shot, 4 shootable projectile).
// The bullet and the shootable projectile implement them; the shooters need nothing else
// of those classes. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game {
class Actor;
} // namespace Game

namespace Game::InGame {

class IBulletStart
{
    TARNIC_INTERFACE(IBulletStart)

    // The per-frame movement handler (null for none).
    virtual void SetMover(Ref<System::Object> mover) = 0;
    // Starts the bullet from its projectile-table row; false when it refuses (an inactive
    // shooter), the bullet then releasing itself.
    virtual bool Init(Ref<Actor> owner, int32_t row, VorlaEngine::Vector3& direction, bool muzzleFlash,
                      bool useMuzzleOffset, float speed, float acceleration, float advance) = 0;
};

class IShotStart
{
    TARNIC_INTERFACE(IShotStart)

    virtual void SetHandlers(Ref<System::Object> handlers, Ref<System::Object> second) = 0;
    virtual bool Init(Ref<Actor> owner, int32_t row, VorlaEngine::Vector3 direction, float speed, float acceleration,
                      float advance) = 0;
};

} // namespace Game::InGame
