#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/Plane.h"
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

namespace {

Vector2 Swapped(Vector2 v)
{
    return Vector2(v.y, v.x);
}

// Each rect-transform child that is not null, flipped by the operation.
template <class Flip> void FlipChildren(Ref<RectTransform> rect, Flip flip)
{
    for (int32_t i = 0; i < rect->get_childCount(); ++i) {
        Ref<Transform> child = rect->GetChild(i);
        if (Object::op_Implicit(child) && child->GetClass() == RectTransform::StaticClass())
            flip(Ref<RectTransform>(static_cast<RectTransform*>(child.Get())));
    }
}

} // namespace

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint,
                                                              Ref<Camera> camera, Vector2& localPoint)
{
    localPoint = Vector2::get_zero();
    Vector3 world;
    if (!ScreenPointToWorldPointOnRectanglePlane(rect, screenPoint, camera, world))
        return false;
    localPoint = Vector2::op_Implicit(rect->InverseTransformPoint(world));
    return true;
}

bool RectTransformUtility::ScreenPointToWorldPointOnRectanglePlane(Ref<RectTransform> rect, Vector2 screenPoint,
                                                                   Ref<Camera> camera, Vector3& worldPoint)
{
    worldPoint = Vector3::get_zero();
    const Ray ray = RayFromScreenPoint(camera, screenPoint);
    const Plane plane(Quaternion::op_Multiply(rect->get_rotation(), Vector3::get_back()), rect->get_position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter))
        return false;
    worldPoint = ray.GetPoint(enter);
    return true;
}

Ray RectTransformUtility::RayFromScreenPoint(Ref<Camera> camera, Vector2 screenPoint)
{
    if (Object::op_Implicit(camera))
        return camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f));
    return Ray(Vector3(screenPoint.x, screenPoint.y, -100.0f), Vector3::get_forward());
}

void RectTransformUtility::FlipLayoutOnAxis(Ref<RectTransform> rect, int32_t axis, bool keepPositioning, bool recursive)
{
    if (!Object::op_Implicit(rect))
        return;
    if (recursive)
        FlipChildren(rect, [axis](Ref<RectTransform> child) { FlipLayoutOnAxis(child, axis, false, true); });

    Vector2 pivot = rect->get_pivot();
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 anchored = rect->get_anchoredPosition();
    anchored.set_Item(axis, -anchored.get_Item(axis));
    rect->set_anchoredPosition(anchored);
    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    const float min = anchorMin.get_Item(axis);
    anchorMin.set_Item(axis, 1.0f - anchorMax.get_Item(axis));
    anchorMax.set_Item(axis, 1.0f - min);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

void RectTransformUtility::FlipLayoutAxes(Ref<RectTransform> rect, bool keepPositioning, bool recursive)
{
    if (!Object::op_Implicit(rect))
        return;
    if (recursive)
        FlipChildren(rect, [](Ref<RectTransform> child) { FlipLayoutAxes(child, false, true); });

    rect->set_pivot(Swapped(rect->get_pivot()));
    rect->set_sizeDelta(Swapped(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(Swapped(rect->get_anchoredPosition()));
    rect->set_anchorMin(Swapped(rect->get_anchorMin()));
    rect->set_anchorMax(Swapped(rect->get_anchorMax()));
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
                        TARNIC_METHOD(b, RectTransformUtility, ScreenPointToLocalPointInRectangle);
                        TARNIC_METHOD(b, RectTransformUtility, ScreenPointToWorldPointOnRectanglePlane);
                        TARNIC_METHOD(b, RectTransformUtility, FlipLayoutOnAxis);
                        TARNIC_METHOD(b, RectTransformUtility, FlipLayoutAxes);
                        TARNIC_METHOD(b, RectTransformUtility, INTERNAL_CALL_RectangleContainsScreenPoint);
                        TARNIC_METHOD(b, RectTransformUtility, INTERNAL_CALL_PixelAdjustPoint);
                        TARNIC_METHOD(b, RectTransformUtility, INTERNAL_CALL_PixelAdjustRect);
                    })
