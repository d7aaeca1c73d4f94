#include "Runtime/text-and-ui/canvas/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"

namespace UI {
namespace RectTransformUtility {

namespace {

// The point through the matrix with the perspective divide; a vanishing divisor gives 0.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return m.MultiplyPoint3(p) / w;
}

float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSq = dx * dx + dy * dy;
    float t = lengthSq > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSq : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + dx * t - p.x, ey = a.y + dy * t - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// What snapping needs of the element and canvas; false when the point stays as it is.
struct Snapping
{
    Matrix4x4f toCanvas;   // element local to canvas local
    Matrix4x4f fromCanvas; // its inverse
    Vector2f offset;       // the parents' pixel residue, in canvas units
    Vector2f origin;       // the canvas rect's position
    float scale = 1.0f;
};

bool PrepareSnapping(Transform* element, Canvas* canvas, Snapping& out)
{
    if (element == nullptr || canvas == nullptr || canvas->GetRenderMode() == Canvas::kWorldSpace)
        return false;
    const float s = canvas->GetScaleFactor();
    RectTransform* canvasRect = dynamic_cast<RectTransform*>(canvas->GetTransformPtr());
    if (s == 0.0f || canvasRect == nullptr)
        return false;
    out.scale = s;
    out.toCanvas = canvasRect->GetWorldToLocalMatrix() * element->GetLocalToWorldMatrix();
    out.toCanvas.Invert(out.fromCanvas);
    float rx = 0.0f, ry = 0.0f;
    for (Transform* t = element->GetParent(); t != nullptr && t != canvasRect; t = t->GetParent()) {
        const Vector3f local = t->GetLocalPosition();
        rx += std::floor(local.x * s + 0.4999f) - local.x * s;
        ry += std::floor(local.y * s + 0.4999f) - local.y * s;
    }
    out.offset = Vector2f(rx / s, ry / s);
    const Rectf rect = canvasRect->GetRect();
    out.origin = Vector2f(rect.x, rect.y);
    return true;
}

Vector2f Snap(const Snapping& snap, const Vector2f& point)
{
    const Vector3f p = ProjectPoint(snap.toCanvas, Vector3f(point.x + snap.offset.x, point.y + snap.offset.y, 0.0f));
    const float s = snap.scale, gx = snap.origin.x, gy = snap.origin.y;
    const float x = (gx + std::floor(s * p.x - gx + 0.5f)) / s;
    const float y = (gy + std::floor(s * p.y - gy + 0.5f)) / s;
    const Vector3f back = ProjectPoint(snap.fromCanvas, Vector3f(x, y, p.z));
    return Vector2f(back.x, back.y);
}

} // namespace

bool RectangleContainsScreenPoint(const Vector2f& screenPoint, RectTransform* rectTransform, Camera* camera)
{
    if (rectTransform == nullptr)
        return false;
    const Rectf r = rectTransform->GetRect();
    const Matrix4x4f toWorld = rectTransform->GetLocalToWorldMatrix();
    const Vector3f corners[4] = {toWorld.MultiplyPoint3(Vector3f(r.x, r.y, 0.0f)),
                                 toWorld.MultiplyPoint3(Vector3f(r.x, r.y + r.height, 0.0f)),
                                 toWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y + r.height, 0.0f)),
                                 toWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y, 0.0f))};
    if (camera != nullptr) {
        const Ray ray = camera->ScreenPointToRay(screenPoint.x, screenPoint.y);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    // Even-odd crossings of a ray towards +x.
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const Vector3f& a = corners[i];
        const Vector3f& b = corners[j];
        if ((a.y > screenPoint.y) != (b.y > screenPoint.y) &&
            screenPoint.x < (b.x - a.x) * (screenPoint.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    if (inside)
        return true;
    // The crossing test leaves out some edge points: those count as inside.
    float nearest = INFINITY;
    for (int i = 0, j = 3; i < 4; j = i++)
        nearest = std::min(nearest, DistanceToSegment(screenPoint, Vector2f(corners[j].x, corners[j].y),
                                                      Vector2f(corners[i].x, corners[i].y)));
    return nearest == 0.0f;
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* elementTransform, Canvas* canvas)
{
    Snapping snap;
    if (!PrepareSnapping(elementTransform, canvas, snap))
        return point;
    return Snap(snap, point);
}

Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    if (rectTransform == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Rectf r = rectTransform->GetRect();
    Snapping snap;
    if (!PrepareSnapping(rectTransform, canvas, snap))
        return r;
    const Vector2f left = Snap(snap, Vector2f(r.x, r.y + r.height * 0.5f));
    const Vector2f bottom = Snap(snap, Vector2f(r.x + r.width * 0.5f, r.y));
    const Vector2f right = Snap(snap, Vector2f(r.x + r.width, r.y + r.height * 0.5f));
    const Vector2f top = Snap(snap, Vector2f(r.x + r.width * 0.5f, r.y + r.height));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}

} // namespace RectTransformUtility
} // namespace UI
