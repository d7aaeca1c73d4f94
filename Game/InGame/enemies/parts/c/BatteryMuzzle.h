// The battery guns' muzzle effect: effect kind 4 of the effect pool at the field point under a
// gun port's screen position; nothing without the control, the effect pool or that row.
#pragma once

#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game::InGame {

struct BatteryMuzzle
{
    static constexpr int32_t kEffectKind = 4;

    static void At(VorlaEngine::Vector3 screen);
};

} // namespace Game::InGame
