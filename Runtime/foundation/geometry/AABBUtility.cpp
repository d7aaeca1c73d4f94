#include "Runtime/foundation/geometry/AABBUtility.h"

#include <cmath>

#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/MinMaxAABB.h"

void GetAABBCorners(const AABB& box, Vector3f* outCorners8)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int k = 0; k < 8; ++k)
        outCorners8[k] =
            Vector3f((k & 1) ? c.x + e.x : c.x - e.x, (k & 2) ? c.y + e.y : c.y - e.y, (k & 4) ? c.z + e.z : c.z - e.z);
}

void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f* outCorners8)
{
    const Vector3f& lo = box.m_Min;
    const Vector3f& hi = box.m_Max;
    outCorners8[0] = lo;
    outCorners8[1] = Vector3f(hi.x, lo.y, lo.z);
    outCorners8[2] = Vector3f(hi.x, hi.y, lo.z);
    outCorners8[3] = Vector3f(lo.x, hi.y, lo.z);
    outCorners8[4] = Vector3f(lo.x, lo.y, hi.z);
    outCorners8[5] = Vector3f(hi.x, lo.y, hi.z);
    outCorners8[6] = hi;
    outCorners8[7] = Vector3f(lo.x, hi.y, hi.z);
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    const Vector3f& e = box.m_Extent;
    const Vector3f center = m.MultiplyPoint3(box.m_Center);
    Vector3f extent;
    for (int i = 0; i < 3; ++i)
        extent[i] = std::fabs(m.Get(i, 0) * e.x) + std::fabs(m.Get(i, 1) * e.y) + std::fabs(m.Get(i, 2) * e.z);
    out.m_Center = center;
    out.m_Extent = extent;
}

void TransformAABBExact(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    out.m_Center = (bounds.m_Max + bounds.m_Min) * 0.5f;
    out.m_Extent = (bounds.m_Max - bounds.m_Min) * 0.5f;
}

void TransformAABBByCorners(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out)
{
    Vector3f corners[8];
    GetMinMaxAABBCorners(box, corners);
    out.Init();
    for (const Vector3f& corner : corners)
        out.Encapsulate(m.MultiplyPoint3(corner));
}

bool IsAABBInsideAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int i = 0; i < 3; ++i)
        if (!(innerMin[i] >= outerMin[i] && innerMax[i] <= outerMax[i]))
            return false;
    return true;
}
