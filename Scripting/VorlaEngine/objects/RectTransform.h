// VorlaEngine.RectTransform: the transform of UI elements (a rectangle placed by anchors,
// pivot and size). The engine calls its static "SendReapplyDrivenProperties" by name.
#pragma once

#include "Scripting/VorlaEngine/objects/Transform.h"

namespace VorlaEngine {

class RectTransform final : public Transform
{
    TARNIC_CLASS(RectTransform, Transform)
};

} // namespace VorlaEngine
