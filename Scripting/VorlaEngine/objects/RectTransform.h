// VorlaEngine.RectTransform: the transform of UI elements (a rectangle placed by anchors,
// pivot and size). The five layout values live in the engine; the layout operations
// (offsets, corners, edge insets, sizes relative to the parent) are computed here. The
// engine calls its static "SendReapplyDrivenProperties" after an awake or deactivation.
#pragma once

#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

#define VORLA_RECT_TRANSFORM_PROPERTY(name)                                                                            \
    Vector2 get_##name()                                                                                               \
    {                                                                                                                  \
        Vector2 value;                                                                                                 \
        INTERNAL_get_##name(value);                                                                                    \
        return value;                                                                                                  \
    }                                                                                                                  \
    void set_##name(Vector2 value) { INTERNAL_set_##name(value); }                                                     \
    void INTERNAL_get_##name(Vector2& value);                                                                          \
    void INTERNAL_set_##name(Vector2& value);

namespace VorlaEngine {

class RectTransform final : public Transform
{
    TARNIC_CLASS(RectTransform, Transform)

    class DrivenPropertiesHandler final : public System::DelegateOf<void(Ref<RectTransform>)>
    {
        TARNIC_DELEGATE(DrivenPropertiesHandler, void(Ref<RectTransform>))
    };
    struct Statics
    {
        Ref<DrivenPropertiesHandler> drivenPropertiesEvent;
    };
    static Statics& GetStatics();

    Rect get_rect()
    {
        Rect value;
        INTERNAL_get_rect(value);
        return value;
    }
    void INTERNAL_get_rect(Rect& value);
    VORLA_RECT_TRANSFORM_PROPERTY(anchorMin)
    VORLA_RECT_TRANSFORM_PROPERTY(anchorMax)
    VORLA_RECT_TRANSFORM_PROPERTY(anchoredPosition)
    VORLA_RECT_TRANSFORM_PROPERTY(sizeDelta)
    VORLA_RECT_TRANSFORM_PROPERTY(pivot)

    Vector3 get_anchoredPosition3D();
    void set_anchoredPosition3D(Vector3 value);
    // The lower-left corner relative to the lower-left anchor, and the upper-right corner
    // relative to the upper-right anchor; only setters exist.
    void set_offsetMin(Vector2 value);
    void set_offsetMax(Vector2 value);
    // Lower-left, upper-left, upper-right, lower-right into the first four elements; a null
    // or shorter array is logged and left alone.
    void GetLocalCorners(Ref<Array<Vector3>> corners);
    void GetWorldCorners(Ref<Array<Vector3>> corners);
    // Edge 0 left, 1 right, 2 top, 3 bottom.
    void SetInsetAndSizeFromParentEdge(int32_t edge, float inset, float size);
    void SetSizeWithCurrentAnchors(int32_t axis, float size);

    static void add_drivenPropertiesEvent(Ref<DrivenPropertiesHandler> handler);
    static void remove_drivenPropertiesEvent(Ref<DrivenPropertiesHandler> handler);
    static void SendReapplyDrivenProperties(Ref<RectTransform> driven);

private:
    Vector2 GetParentSize();
};

} // namespace VorlaEngine

#undef VORLA_RECT_TRANSFORM_PROPERTY
