// Internal calls of VorlaEngine.RectTransformUtility: the canvas's screen helpers. Every
// object argument may be null and is passed on as null.
#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/RectTransformUtility.h"

namespace {

int32_t RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(ScriptingObjectPtr rect,
                                                                        const Vector2f* screenPoint,
                                                                        ScriptingObjectPtr camera)
{
    return UI::RectTransformUtility::RectangleContainsScreenPoint(
               *screenPoint, ManagedToNativeOrNull<UI::RectTransform>(rect), ManagedToNativeOrNull<Camera>(camera))
               ? 1
               : 0;
}

void RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(const Vector2f* point, ScriptingObjectPtr element,
                                                         ScriptingObjectPtr canvas, Vector2f* value)
{
    *value = UI::RectTransformUtility::PixelAdjustPoint(*point, ManagedToNativeOrNull<Transform>(element),
                                                        ManagedToNativeOrNull<UI::Canvas>(canvas));
}

void RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(ScriptingObjectPtr rect, ScriptingObjectPtr canvas,
                                                        Rectf* value)
{
    *value = UI::RectTransformUtility::PixelAdjustRect(ManagedToNativeOrNull<UI::RectTransform>(rect),
                                                       ManagedToNativeOrNull<UI::Canvas>(canvas));
}

} // namespace

void RegisterRectTransformUtilityBindings()
{
    RegisterBinding("VorlaEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
                    &RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint);
    RegisterBinding("VorlaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint",
                    &RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint);
    RegisterBinding("VorlaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect",
                    &RectTransformUtility_INTERNAL_CALL_PixelAdjustRect);
}
