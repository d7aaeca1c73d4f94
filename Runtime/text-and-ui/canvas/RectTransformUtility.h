// Screen-space helpers of the UI canvases for the scripts' RectTransformUtility: whether a
// screen point falls on a rect transform, and pixel snapping of points and rects on
// screen-space canvases. Main thread.
#pragma once

#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"

class Camera;
class Transform;

namespace UI {

class Canvas;
class RectTransform;

namespace RectTransformUtility {

// With a camera: the camera's ray through the point hits the rect's quad. Without one
// (overlay): the point lies inside the rect's world corners or on their edges.
bool RectangleContainsScreenPoint(const Vector2f& screenPoint, RectTransform* rectTransform, Camera* camera);
// The point (in the element's space) moved so that it lands on a whole pixel of the canvas.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* elementTransform, Canvas* canvas);
// The element's rect with its edges on whole pixels; (0, 0, 0, 0) without a rect transform.
Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);

} // namespace RectTransformUtility
} // namespace UI
