// VorlaEngine.RectTransformUtility: screen-space helpers of the UI over rect transforms:
// whether a screen point falls on a rect, where it meets the rect's plane, pixel snapping
// on screen-space canvases, and mirroring a layout on an axis or across the diagonal.
#pragma once

#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/math/Ray.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {

class Camera;
class Canvas;
class RectTransform;
class Transform;

class RectTransformUtility final : public System::Object
{
    TARNIC_CLASS(RectTransformUtility, System::Object)

    static bool RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> camera)
    {
        return INTERNAL_CALL_RectangleContainsScreenPoint(rect, screenPoint, camera);
    }
    static bool RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2 screenPoint)
    {
        return RectangleContainsScreenPoint(rect, screenPoint, nullptr);
    }
    static Vector2 PixelAdjustPoint(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas);
    static Rect PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas);

    // False, with (0, 0), when the screen point's ray runs parallel to the rect's plane or
    // meets it behind the ray's origin; a null camera looks along +z from z -100.
    static bool ScreenPointToLocalPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> camera,
                                                   Vector2& localPoint);
    static bool ScreenPointToWorldPointOnRectanglePlane(Ref<RectTransform> rect, Vector2 screenPoint,
                                                        Ref<Camera> camera, Vector3& worldPoint);
    // Children are always flipped with their positioning.
    static void FlipLayoutOnAxis(Ref<RectTransform> rect, int32_t axis, bool keepPositioning, bool recursive);
    static void FlipLayoutAxes(Ref<RectTransform> rect, bool keepPositioning, bool recursive);

    static bool INTERNAL_CALL_RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2& screenPoint,
                                                           Ref<Camera> camera);
    static void INTERNAL_CALL_PixelAdjustPoint(Vector2& point, Ref<Transform> elementTransform, Ref<Canvas> canvas,
                                               Vector2& value);
    static void INTERNAL_CALL_PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas, Rect& value);

private:
    static Ray RayFromScreenPoint(Ref<Camera> camera, Vector2 screenPoint);
};

} // namespace VorlaEngine
