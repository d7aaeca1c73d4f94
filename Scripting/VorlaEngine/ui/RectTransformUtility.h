// VorlaEngine.RectTransformUtility: screen-space helpers of the UI over rect transforms:
// whether a screen point falls on a rect, and pixel snapping on screen-space canvases.
#pragma once

#include "Platform/tarnic/TarnicRuntime.h"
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

    static bool INTERNAL_CALL_RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2& screenPoint,
                                                           Ref<Camera> camera);
    static void INTERNAL_CALL_PixelAdjustPoint(Vector2& point, Ref<Transform> elementTransform, Ref<Canvas> canvas,
                                               Vector2& value);
    static void INTERNAL_CALL_PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas, Rect& value);
};

} // namespace VorlaEngine
