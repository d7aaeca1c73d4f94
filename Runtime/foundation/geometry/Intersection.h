// Primitive intersection and culling tests: boxes, spheres, planes, rays, segments and
// triangles, and the clipping of a convex polygon by a plane. All functions are pure and
// thread-safe.
#pragma once

#include <cstdint>

struct AABB;
struct MinMaxAABB;
struct Plane;
struct Ray;
struct Sphere;
struct Vector3f;
class Matrix4x4f;

// Four planes transposed for four-at-a-time tests: the normals' x of the four planes, their y,
// their z, then their distances.
struct alignas(16) TransposedPlaneGroup
{
    float m_NormalX[4];
    float m_NormalY[4];
    float m_NormalZ[4];
    float m_Distance[4];
};

// Squared distance from the point to the box; 0 inside.
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);

// Strict: boxes that only touch do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Touching boxes intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Touching boxes intersect.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// Writes the overlap box and returns true when the boxes intersect; out is untouched otherwise.
bool CalculateIntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);

// Strict: a sphere whose surface only touches the box does not intersect.
bool IntersectSphereAABB(const AABB& box, const Sphere& sphere);
// box in the local space of localToWorld, sphere in world space. transformKind is the
// renderer's transform flags: 0 rigid, non-zero without bit 1 uniform scale, bit 1
// non-uniform scale or skew.
bool IntersectSphereTransformedAABB(const AABB& box, const Matrix4x4f& localToWorld, int transformKind,
                                    const Sphere& sphere);

// True when the box is not wholly outside any of the planes; true for a count of 0 or less.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int planeCount);
bool IntersectAABBFrustum(const AABB& box, const Plane* sixPlanes);
// Tests plane i only when bit i of the mask is set; true for a zero mask.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t planeMask);
// Tests the first planeCount planes (all of them, also beyond 32).
bool TestPlanesAABB(const Plane* planes, int planeCount, const AABB& box);

// Writes ceil(planeCount / 4) groups; slots past the last plane repeat it. Returns the
// smallest multiple of 4 not below planeCount.
int TransposePlanes(const Plane* planes, int planeCount, TransposedPlaneGroup* outGroups);
bool IntersectAABBTransposedPlanes(const AABB& box, const TransposedPlaneGroup* groups, int planeCount);
bool IntersectSphereTransposedPlanes(const Sphere& sphere, const TransposedPlaneGroup* groups, int planeCount);

// Distance by which the point lies outside the nearest plane it is outside of; 0 when inside all.
float PointDistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int planeCount);

// Writes t unless the ray is parallel to the plane; true only for t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT);
// Writes the intersection point when the segment p0-p1 crosses the plane.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& outPoint);
// Both facings hit; t = 0 counts as a hit.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Sutherland-Hodgman clip of a convex polygon, keeping the inside of the plane. The output
// needs room for vertexCount + 1 vertices (2 * vertexCount for a non-convex input). Points
// where edges cross the plane are also appended to cutVertices at cutCount, which is shared
// across calls so that the faces of one solid collect their cut points in one list. Returns
// whether the clipped polygon is not empty.
bool ClipPolygonByPlane(uint8_t vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount,
                        Vector3f* outVertices, uint8_t& cutCount, Vector3f* cutVertices);
