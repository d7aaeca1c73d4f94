// VorlaEngine.IRaycastLocationFilter: what a UI raycast asks the components above a graphic
// (canvas groups, images): whether a screen point seen through a camera may hit there.
#pragma once

#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {

class Camera;

class IRaycastLocationFilter
{
    TARNIC_INTERFACE(IRaycastLocationFilter)
    virtual bool IsLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera) = 0;
};

} // namespace VorlaEngine
