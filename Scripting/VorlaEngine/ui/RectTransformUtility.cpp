#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace VorlaEngine {

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas)
{
    Vector2 value;
    INTERNAL_CALL_PixelAdjustPoint(point, elementTransform, canvas, value);
    return value;
}

Rect RectTransformUtility::PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas)
{
    Rect value;
    INTERNAL_CALL_PixelAdjustRect(rectTransform, canvas, value);
    return value;
}

bool RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2& screenPoint,
                                                                      Ref<Camera> camera)
{
    typedef int32_t (*Native)(RectTransform*, Vector2*, Camera*);
    return TARNIC_ICALL(Native, "VorlaEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint("
                                "VorlaEngine.RectTransform,VorlaEngine.Vector2&,VorlaEngine.Camera)")(
               rect.Get(), &screenPoint, camera.Get()) != 0;
}

void RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(Vector2& point, Ref<Transform> elementTransform,
                                                          Ref<Canvas> canvas, Vector2& value)
{
    typedef void (*Native)(Vector2*, Transform*, Canvas*, Vector2*);
    TARNIC_ICALL(Native, "VorlaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(VorlaEngine.Vector2&,"
                         "VorlaEngine.Transform,VorlaEngine.Canvas,VorlaEngine.Vector2&)")
    (&point, elementTransform.Get(), canvas.Get(), &value);
}

void RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas,
                                                         Rect& value)
{
    typedef void (*Native)(RectTransform*, Canvas*, Rect*);
    TARNIC_ICALL(Native, "VorlaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(VorlaEngine.RectTransform,"
                         "VorlaEngine.Canvas,VorlaEngine.Rect&)")
    (rectTransform.Get(), canvas.Get(), &value);
}

} // namespace VorlaEngine

TARNIC_DEFINE_CLASS(VorlaEngine::RectTransformUtility, "VorlaEngine", "RectTransformUtility",
                    [](TarnicClassBuilder& b) {
                        using VorlaEngine::RectTransformUtility;
                        TARNIC_METHOD(b, RectTransformUtility, PixelAdjustPoint);
                        TARNIC_METHOD(b, RectTransformUtility, PixelAdjustRect);
                        TARNIC_METHOD(b, RectTransformUtility, INTERNAL_CALL_RectangleContainsScreenPoint);
                        TARNIC_METHOD(b, RectTransformUtility, INTERNAL_CALL_PixelAdjustPoint);
                        TARNIC_METHOD(b, RectTransformUtility, INTERNAL_CALL_PixelAdjustRect);
                    })
