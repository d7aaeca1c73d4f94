// Game.IHitMarkerEffect: a component on a hit-box set's marker that animates it while the
// set is registered.
#pragma once

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game {

class IHitMarkerEffect
{
    TARNIC_INTERFACE(IHitMarkerEffect)

    virtual void Reset() = 0;
    virtual void Update(float dt, VorlaEngine::Vector3& markerVector) = 0;
    virtual void Begin() = 0;
};

} // namespace Game
