// VorlaEngine.GUILayer: the camera component that draws the screen-space GUI elements; scripts
// (and the mouse events) ask it which element lies under a screen point.
#pragma once

#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/Behaviour.h"

namespace VorlaEngine {

class GUILayer final : public Behaviour
{
    TARNIC_CLASS(GUILayer, Behaviour)

    // The nearest element under the screen position (pixels), or null.
    Ref<Behaviour> HitTest(Vector3 screenPosition) { return INTERNAL_CALL_HitTest(this, screenPosition); }
    static Ref<Behaviour> INTERNAL_CALL_HitTest(Ref<GUILayer> self, Vector3& screenPosition);
};

} // namespace VorlaEngine
