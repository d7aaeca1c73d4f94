// Game.InGame.SplitShot: what the splitting-bullet attacks share. A parent bullet fired with
// a split mover carries its generation in scratch int 0 (0 for a bullet the attack fires,
// counted up for its children). On reaching a band the mover steps the bullet back onto the
// bound along the bullet's own path, so its children start on the bound and are moved on by
// the time it spent past it; then the children replace it. A bullet moving along the bound
// (its speed across the bound below 1e-5) is not stepped back, so it never divides by zero.
// Children the pool cannot supply are skipped. Nothing allocates. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game {
class Actor;
} // namespace Game

namespace Game::InGame {

class Bullet;

struct SplitShot
{
    static constexpr int32_t kParentRow = 25;
    static constexpr float kParentSpeedFloor = 1e-5f;

    // A generation-0 parent from `gun` along `direction`: the mover, then a fade that never
    // ends (it never collides), then the row's start. False when the pool has none or the
    // start failed.
    static bool FireParent(Ref<Actor> enemy, VorlaEngine::Vector3 gun, VorlaEngine::Vector3 direction,
                           Ref<System::Object> mover, float speed, float advance);
    // Puts the bullet back on `bound` of axis 0 (x) or 1 (y); returns the time past it.
    static float StepBack(Bullet& bullet, int32_t axis, float bound);
    // `count` children at the bullet's position from `direction`, turned by `turn` between
    // them, each with the bullet's speed and the advance `back`: a parent of generation 0 or
    // less gives them `mover`, its generation + 1 and `moverRow`; a later one `lastRow` and
    // no mover. Then the parent is removed without vanish or item.
    static void Split(Bullet& bullet, VorlaEngine::Vector3 direction, VorlaEngine::Quaternion turn, int32_t count,
                      Ref<System::Object> mover, int32_t moverRow, int32_t lastRow, float back);
};

} // namespace Game::InGame
