// VorlaEngine.RectTransform: the transform of UI elements (a rectangle placed by anchors,
// pivot and size). The engine calls its static "SendReapplyDrivenProperties" by name.
#pragma once

#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace VorlaEngine {

class RectTransform final : public Transform
{
    TARNIC_CLASS(RectTransform, Transform)

    Vector2 get_anchoredPosition()
    {
        Vector2 value;
        INTERNAL_get_anchoredPosition(value);
        return value;
    }
    void set_anchoredPosition(Vector2 value) { INTERNAL_set_anchoredPosition(value); }
    Vector2 get_sizeDelta()
    {
        Vector2 value;
        INTERNAL_get_sizeDelta(value);
        return value;
    }
    void set_sizeDelta(Vector2 value) { INTERNAL_set_sizeDelta(value); }

    void INTERNAL_get_anchoredPosition(Vector2& value);
    void INTERNAL_set_anchoredPosition(Vector2& value);
    void INTERNAL_get_sizeDelta(Vector2& value);
    void INTERNAL_set_sizeDelta(Vector2& value);
};

} // namespace VorlaEngine
