#include "Runtime/foundation/geometry/Intersection.h"

#include <algorithm>
#include <cmath>

#include "Runtime/foundation/geometry/Plane.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/foundation/geometry/Sphere.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/MinMaxAABB.h"

float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = point[i] - box.m_Center[i];
        const float e = box.m_Extent[i];
        float excess = 0.0f;
        if (d < -e)
            excess = d + e;
        else if (d > e)
            excess = d - e;
        sum += excess * excess;
    }
    return sum;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.m_Min[i] > b.m_Max[i] || a.m_Max[i] < b.m_Min[i])
            return false;
    return true;
}

bool CalculateIntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    out.m_Min = Max(a.m_Min, b.m_Min);
    out.m_Max = Min(a.m_Max, b.m_Max);
    return true;
}

bool IntersectSphereAABB(const AABB& box, const Sphere& sphere)
{
    return SqrDistancePointAABB(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

bool IntersectSphereTransformedAABB(const AABB& box, const Matrix4x4f& localToWorld, int transformKind,
                                    const Sphere& sphere)
{
    const Vector3f column[3] = {localToWorld.GetAxisX(), localToWorld.GetAxisY(), localToWorld.GetAxisZ()};

    if ((transformKind & 2) == 0) {
        // Rotation and translation with at most a uniform scale: move the sphere into the box's space.
        const float k = transformKind == 0 ? 1.0f : 1.0f / Magnitude(column[0]);
        const Vector3f d = sphere.m_Center - localToWorld.GetPosition();
        const Vector3f localCenter = Vector3f(Dot(d, column[0]), Dot(d, column[1]), Dot(d, column[2])) * (k * k);
        const float localRadius = k * sphere.m_Radius;
        return SqrDistancePointAABB(localCenter, box) < localRadius * localRadius;
    }

    // Non-uniform scale or skew: test in world space along the box's axes (or face normals).
    const Vector3f d = sphere.m_Center - localToWorld.MultiplyPoint3(box.m_Center);
    const float sqrRadius = sphere.m_Radius * sphere.m_Radius;
    if (SqrMagnitude(d) < sqrRadius)
        return true;

    Vector3f axis[3];
    float length[3];
    for (int i = 0; i < 3; ++i) {
        length[i] = Magnitude(column[i]);
        axis[i] = length[i] > 0.0f ? column[i] / length[i] : Vector3f::zero;
    }

    float skew = 0.0f;
    for (int i = 0; i < 3; ++i)
        skew = std::max(skew, std::fabs(Dot(axis[i], axis[(i + 1) % 3])));

    const bool skewed = skew > 1e-4f;
    float halfSize[3];
    if (skewed) {
        // The face normals of a skewed box are the columns of the inverse transpose of its axes.
        Matrix4x4f axes;
        axes.SetAxes(axis[0], axis[1], axis[2]);
        Matrix4x4f inverse;
        axes.InvertAffineMatrix3D(inverse);
        inverse.Transpose();
        const Vector3f normals[3] = {inverse.GetAxisX(), inverse.GetAxisY(), inverse.GetAxisZ()};
        for (int i = 0; i < 3; ++i) {
            const float normalLength = Magnitude(normals[i]);
            axis[i] = normalLength > 1e-5f ? normals[i] / normalLength : Vector3f::zero;
            halfSize[i] = box.m_Extent[i] * Dot(column[i], axis[i]);
        }
    } else {
        for (int i = 0; i < 3; ++i)
            halfSize[i] = box.m_Extent[i] * length[i];
    }

    float dist[3];
    for (int i = 0; i < 3; ++i)
        dist[i] = std::max(std::fabs(Dot(d, axis[i])) - std::fabs(halfSize[i]), 0.0f);

    if (skewed)
        return std::max(dist[0], std::max(dist[1], dist[2])) < sphere.m_Radius;
    return dist[0] * dist[0] + dist[1] * dist[1] + dist[2] * dist[2] < sqrRadius;
}

namespace {
inline bool PlaneRejectsAABB(const Plane& p, const AABB& box)
{
    const Vector3f& n = p.m_Normal;
    const Vector3f& e = box.m_Extent;
    return Dot(n, box.m_Center) + p.m_Distance + std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z <
           0.0f;
}
} // namespace

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int planeCount)
{
    for (int i = 0; i < planeCount; ++i)
        if (PlaneRejectsAABB(planes[i], box))
            return false;
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane* sixPlanes)
{
    return IntersectAABBPlanes(box, sixPlanes, 6);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t planeMask)
{
    for (int i = 0; i < 32 && (planeMask >> i) != 0; ++i)
        if (((planeMask >> i) & 1u) != 0 && PlaneRejectsAABB(planes[i], box))
            return false;
    return true;
}

bool TestPlanesAABB(const Plane* planes, int planeCount, const AABB& box)
{
    if (planeCount <= 0)
        return true;
    // A 32-bit mask cannot select plane 32 or later: test such arrays plane by plane.
    if (planeCount > 32)
        return IntersectAABBPlanes(box, planes, planeCount);
    const uint32_t mask = planeCount == 32 ? 0xFFFFFFFFu : (1u << planeCount) - 1u;
    return IntersectAABBPlanesMasked(box, planes, mask);
}

int TransposePlanes(const Plane* planes, int planeCount, TransposedPlaneGroup* outGroups)
{
    int group = 0;
    for (int g = 0; g < planeCount; g += 4, ++group) {
        TransposedPlaneGroup& out = outGroups[group];
        for (int j = 0; j < 4; ++j) {
            const Plane& p = planes[std::min(g + j, planeCount - 1)];
            out.m_NormalX[j] = p.m_Normal.x;
            out.m_NormalY[j] = p.m_Normal.y;
            out.m_NormalZ[j] = p.m_Normal.z;
            out.m_Distance[j] = p.m_Distance;
        }
    }
    return group * 4;
}

bool IntersectAABBTransposedPlanes(const AABB& box, const TransposedPlaneGroup* groups, int planeCount)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int group = 0; 4 * group < planeCount; ++group) {
        const TransposedPlaneGroup& p = groups[group];
        bool rejected = false;
        for (int j = 0; j < 4; ++j) {
            const float d = p.m_NormalX[j] * c.x + p.m_NormalY[j] * c.y + p.m_NormalZ[j] * c.z + p.m_Distance[j] +
                            std::fabs(p.m_NormalX[j]) * e.x + std::fabs(p.m_NormalY[j]) * e.y +
                            std::fabs(p.m_NormalZ[j]) * e.z;
            rejected |= d < 0.0f;
        }
        if (rejected)
            return false;
    }
    return true;
}

bool IntersectSphereTransposedPlanes(const Sphere& sphere, const TransposedPlaneGroup* groups, int planeCount)
{
    const Vector3f& c = sphere.m_Center;
    for (int group = 0; 4 * group < planeCount; ++group) {
        const TransposedPlaneGroup& p = groups[group];
        bool rejected = false;
        for (int j = 0; j < 4; ++j) {
            const float d = p.m_NormalX[j] * c.x + p.m_NormalY[j] * c.y + p.m_NormalZ[j] * c.z + p.m_Distance[j];
            rejected |= d < -sphere.m_Radius;
        }
        if (rejected)
            return false;
    }
    return true;
}

float PointDistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int planeCount)
{
    bool outside = false;
    float nearest = 0.0f;
    for (int i = 0; i < planeCount; ++i) {
        const float d = planes[i].GetDistanceToPoint(point);
        if (d < 0.0f && (!outside || d > nearest)) {
            nearest = d;
            outside = true;
        }
    }
    return outside ? -nearest : 0.0f;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT)
{
    const float denom = Dot(plane.m_Normal, ray.m_Direction);
    if (std::fabs(denom) <= 1e-6f)
        return false;
    outT = (-Dot(plane.m_Normal, ray.m_Origin) - plane.m_Distance) / denom;
    return outT > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f delta = p1 - p0;
    const float denom = Dot(delta, plane.m_Normal);
    if (std::fabs(denom) <= 1e-6f)
        return false;
    const float t = (-Dot(p0, plane.m_Normal) - plane.m_Distance) / denom;
    if (t < 0.0f || t > 1.0f)
        return false;
    outPoint = p0 + delta * t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f p = Cross(ray.m_Direction, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-6f)
        return false;
    const float inv = 1.0f / det;
    const Vector3f s = ray.m_Origin - a;
    const float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.m_Direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = Dot(e2, q) * inv;
    if (t < 0.0f)
        return false;
    outT = t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

bool ClipPolygonByPlane(uint8_t vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount,
                        Vector3f* outVertices, uint8_t& cutCount, Vector3f* cutVertices)
{
    if (vertexCount <= 2) {
        outCount = 0;
        return false;
    }

    // A polygon has at most 255 vertices, so the outside flags fit in a fixed array.
    bool outside[256];
    for (int i = 0; i < vertexCount; ++i)
        outside[i] = plane.GetDistanceToPoint(vertices[i]) < 0.0f;

    int count = 0;
    for (int i = 0; i < vertexCount; ++i) {
        const int j = i + 1 < vertexCount ? i + 1 : 0;
        const Vector3f& vi = vertices[i];
        const Vector3f& vj = vertices[j];
        if (!outside[i]) {
            if (!outside[j])
                outVertices[count++] = vj;
            else {
                Vector3f cut;
                if (IntersectSegmentPlane(vi, vj, plane, cut)) {
                    outVertices[count++] = cut;
                    cutVertices[cutCount++] = cut;
                }
            }
        } else if (!outside[j]) {
            Vector3f cut;
            if (IntersectSegmentPlane(vi, vj, plane, cut)) {
                outVertices[count++] = cut;
                cutVertices[cutCount++] = cut;
            }
            outVertices[count++] = vj;
        }
    }
    outCount = static_cast<uint8_t>(count);
    return outCount != 0;
}
