#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/geometry/Plane.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/foundation/geometry/Sphere.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/MinMaxAABB.h"
#include "Runtime/foundation/math/Quaternion.h"

namespace {
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

TEST(Intersection, BoxAgainstBoxStrictAndInclusive)
{
    struct Case
    {
        Vector3f otherCenter;
        bool strict, inclusive;
    };
    const Case cases[] = {
        {{1.5f, 0, 0}, true, true},    // overlapping
        {{2, 0, 0}, false, true},      // faces touch
        {{2, 2, 2}, false, true},      // corners touch
        {{2.01f, 0, 0}, false, false}, // apart on x only
        {{0, 0, -2.5f}, false, false}, // apart on z only
    };
    for (const Case& c : cases) {
        const AABB other(c.otherCenter, Vector3f(1, 1, 1));
        EXPECT_EQ(IntersectAABBAABB(kUnitBox, other), c.strict) << c.otherCenter.x << " " << c.otherCenter.z;
        EXPECT_EQ(IntersectAABBAABBInclusive(kUnitBox, other), c.inclusive);
        EXPECT_EQ(IntersectMinMaxAABB(MinMaxAABB(kUnitBox), MinMaxAABB(other)), c.inclusive);
    }
}

TEST(Intersection, IntersectionBoxIsOverlapAndUntouchedWhenApart)
{
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    const MinMaxAABB b(Vector3f(1, -1, 2), Vector3f(3, 1, 5));
    MinMaxAABB out(Vector3f(7, 7, 7), Vector3f(8, 8, 8));
    ASSERT_TRUE(CalculateIntersectionMinMaxAABB(a, b, out));
    EXPECT_EQ(out.m_Min, Vector3f(1, 0, 2));
    EXPECT_EQ(out.m_Max, Vector3f(2, 1, 2)); // touching on z gives a flat box

    const MinMaxAABB apart(Vector3f(5, 5, 5), Vector3f(6, 6, 6));
    const MinMaxAABB before = out;
    EXPECT_FALSE(CalculateIntersectionMinMaxAABB(a, apart, out));
    EXPECT_EQ(out.m_Min, before.m_Min);
    EXPECT_EQ(out.m_Max, before.m_Max);
}

TEST(Intersection, SqrDistanceAndSphereAgainstBox)
{
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(0.5f, -0.5f, 1), kUnitBox), 0.0f);
    EXPECT_FLOAT_EQ(SqrDistancePointAABB(Vector3f(3, 0, 0), kUnitBox), 4.0f);
    EXPECT_FLOAT_EQ(SqrDistancePointAABB(Vector3f(-2, 3, 1), kUnitBox), 1.0f + 4.0f);

    // Touching is not intersecting.
    EXPECT_FALSE(IntersectSphereAABB(kUnitBox, Sphere(Vector3f(3, 0, 0), 2.0f)));
    EXPECT_TRUE(IntersectSphereAABB(kUnitBox, Sphere(Vector3f(3, 0, 0), 2.001f)));
    EXPECT_TRUE(IntersectSphereAABB(kUnitBox, Sphere(Vector3f(0, 0, 0), 0.1f)));
}

TEST(Intersection, SphereAgainstRigidAndUniformlyScaledBox)
{
    Matrix4x4f rigid;
    rigid.SetTRS(Vector3f(10, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f * 3.14159265f), Vector3f(1, 1, 1));
    // The box's local x axis points along world y.
    const AABB box(Vector3f(0, 0, 0), Vector3f(3, 1, 1));
    EXPECT_TRUE(IntersectSphereTransformedAABB(box, rigid, 0, Sphere(Vector3f(10, 3.5f, 0), 0.6f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(box, rigid, 0, Sphere(Vector3f(13.5f, 0, 0), 0.6f)));

    Matrix4x4f scaled;
    scaled.SetTRS(Vector3f(0, 0, 5), Quaternionf::identity(), Vector3f(2, 2, 2));
    // World half size 2 on every axis.
    EXPECT_TRUE(IntersectSphereTransformedAABB(kUnitBox, scaled, 1, Sphere(Vector3f(0, 0, 7.5f), 0.6f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(kUnitBox, scaled, 1, Sphere(Vector3f(0, 0, 7.5f), 0.4f)));
}

TEST(Intersection, SphereAgainstNonUniformAndSkewedBox)
{
    Matrix4x4f stretched;
    stretched.SetTRS(Vector3f(1, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.25f * 3.14159265f),
                     Vector3f(4, 1, 1));
    const Vector3f axisX = Normalize(stretched.GetAxisX());
    // A sphere containing the transformed centre is accepted at once.
    EXPECT_TRUE(IntersectSphereTransformedAABB(kUnitBox, stretched, 2, Sphere(Vector3f(1, 0.5f, 0), 1.0f)));
    // Beyond the end of the long axis (half size 4).
    EXPECT_TRUE(IntersectSphereTransformedAABB(kUnitBox, stretched, 2, Sphere(Vector3f(1, 0, 0) + axisX * 4.5f, 0.6f)));
    EXPECT_FALSE(
        IntersectSphereTransformedAABB(kUnitBox, stretched, 2, Sphere(Vector3f(1, 0, 0) + axisX * 4.5f, 0.4f)));

    // Shear: world x = local x + local y. The local x faces have the normal (1, -1, 0) / sqrt 2 and
    // lie 1/sqrt 2 from the centre; the point (2.2, 0, 0) is 0.849 from that face.
    Matrix4x4f sheared;
    sheared.SetAxes(Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 0, 1));
    EXPECT_TRUE(IntersectSphereTransformedAABB(kUnitBox, sheared, 2, Sphere(Vector3f(2.2f, 0, 0), 0.9f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(kUnitBox, sheared, 2, Sphere(Vector3f(2.2f, 0, 0), 0.8f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(kUnitBox, sheared, 2, Sphere(Vector3f(0, 2.5f, 0), 1.4f)));
}

// Six planes of the box [-1, 1]^3 facing inwards.
void MakeBoxPlanes(Plane* planes)
{
    planes[0] = Plane(1, 0, 0, 1);
    planes[1] = Plane(-1, 0, 0, 1);
    planes[2] = Plane(0, 1, 0, 1);
    planes[3] = Plane(0, -1, 0, 1);
    planes[4] = Plane(0, 0, 1, 1);
    planes[5] = Plane(0, 0, -1, 1);
}

TEST(Intersection, BoxAgainstPlanesMaskedAndCounted)
{
    Plane planes[6];
    MakeBoxPlanes(planes);
    const AABB inside(Vector3f(0.5f, 0, 0), Vector3f(0.2f, 0.2f, 0.2f));
    const AABB touching(Vector3f(1.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    const AABB outsideX(Vector3f(2, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));

    EXPECT_TRUE(IntersectAABBFrustum(inside, planes));
    EXPECT_TRUE(IntersectAABBFrustum(touching, planes));
    EXPECT_FALSE(IntersectAABBFrustum(outsideX, planes));
    EXPECT_TRUE(IntersectAABBPlanes(outsideX, planes, 0));
    EXPECT_TRUE(IntersectAABBPlanes(outsideX, planes, -3));

    // Plane 1 (-x) rejects; masks without bit 1 let the box through.
    EXPECT_FALSE(IntersectAABBPlanesMasked(outsideX, planes, 0x2));
    EXPECT_TRUE(IntersectAABBPlanesMasked(outsideX, planes, 0x3D));
    EXPECT_TRUE(IntersectAABBPlanesMasked(outsideX, planes, 0));

    EXPECT_TRUE(TestPlanesAABB(planes, 0, outsideX));
    EXPECT_TRUE(TestPlanesAABB(planes, 1, outsideX));
    EXPECT_FALSE(TestPlanesAABB(planes, 2, outsideX));
    EXPECT_FALSE(TestPlanesAABB(planes, 6, outsideX));
}

TEST(Intersection, TestPlanesAABBTestsPlanesBeyond32)
{
    Plane planes[40];
    for (Plane& p : planes)
        p = Plane(0, 1, 0, 100);       // accepts everything near the origin
    planes[35] = Plane(0, -1, 0, -50); // rejects the box around the origin
    EXPECT_TRUE(TestPlanesAABB(planes, 35, kUnitBox));
    EXPECT_FALSE(TestPlanesAABB(planes, 40, kUnitBox));
    planes[31] = planes[35];
    EXPECT_FALSE(TestPlanesAABB(planes, 32, kUnitBox));
}

TEST(Intersection, TransposedPlanesRepeatLastPlaneAndMatchScalarTests)
{
    Plane planes[6];
    MakeBoxPlanes(planes);
    TransposedPlaneGroup groups[2];
    ASSERT_EQ(TransposePlanes(planes, 6, groups), 8);
    EXPECT_EQ(groups[0].m_NormalX[1], -1.0f);
    EXPECT_EQ(groups[1].m_NormalZ[1], -1.0f); // plane 5
    for (int slot = 2; slot < 4; ++slot) {
        EXPECT_EQ(groups[1].m_NormalX[slot], 0.0f);
        EXPECT_EQ(groups[1].m_NormalZ[slot], -1.0f);
        EXPECT_EQ(groups[1].m_Distance[slot], 1.0f);
    }
    EXPECT_EQ(TransposePlanes(planes, 0, groups), 0);
    EXPECT_EQ(TransposePlanes(planes, 4, groups), 4);
    EXPECT_EQ(TransposePlanes(planes, 5, groups), 8);

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    Plane randomPlanes[7];
    for (int round = 0; round < 200; ++round) {
        for (Plane& p : randomPlanes)
            p = Plane(Normalize(Vector3f(u(rng), u(rng), u(rng))), u(rng));
        const int count = 1 + round % 7;
        TransposedPlaneGroup transposed[2];
        TransposePlanes(randomPlanes, count, transposed);
        const AABB box(Vector3f(u(rng), u(rng), u(rng)), Abs(Vector3f(u(rng), u(rng), u(rng))) * 0.3f);
        EXPECT_EQ(IntersectAABBTransposedPlanes(box, transposed, count), IntersectAABBPlanes(box, randomPlanes, count));

        const Sphere sphere(box.m_Center, std::fabs(u(rng)) * 0.5f);
        bool expected = true;
        for (int i = 0; i < count; ++i)
            expected &= !(randomPlanes[i].GetDistanceToPoint(sphere.m_Center) < -sphere.m_Radius);
        EXPECT_EQ(IntersectSphereTransposedPlanes(sphere, transposed, count), expected);
    }
    EXPECT_TRUE(IntersectAABBTransposedPlanes(kUnitBox, groups, 0));
    EXPECT_TRUE(IntersectSphereTransposedPlanes(Sphere(Vector3f(100, 0, 0), 1), groups, 0));
}

TEST(Intersection, PointDistanceOutsidePlanes)
{
    Plane planes[6];
    MakeBoxPlanes(planes);
    EXPECT_EQ(PointDistanceOutsidePlanes(Vector3f(0.5f, 0, 0), planes, 6), 0.0f);
    EXPECT_FLOAT_EQ(PointDistanceOutsidePlanes(Vector3f(3, 0, 0), planes, 6), 2.0f);
    // Outside two planes: the one closest to zero.
    EXPECT_FLOAT_EQ(PointDistanceOutsidePlanes(Vector3f(3, -1.5f, 0), planes, 6), 0.5f);
    EXPECT_EQ(PointDistanceOutsidePlanes(Vector3f(3, 0, 0), planes, 0), 0.0f);
}

TEST(Intersection, RayAndSegmentAgainstPlane)
{
    const Plane ground(0, 1, 0, 0);
    float t = 42.0f;
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(0, -2, 0)), ground, t));
    EXPECT_FLOAT_EQ(t, 2.0f); // in units of the direction's length
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(0, 1, 0)), ground, t));
    EXPECT_FLOAT_EQ(t, -4.0f);
    t = 42.0f;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(1, 0, 0)), ground, t));
    EXPECT_EQ(t, 42.0f);

    Vector3f point(9, 9, 9);
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(2, -3, 0), ground, point));
    EXPECT_TRUE(CompareApproximately(point, Vector3f(0.5f, 0, 0)));
    point = Vector3f(9, 9, 9);
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(0, 0.5f, 0), ground, point));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(5, 1, 0), ground, point));
    EXPECT_EQ(point, Vector3f(9, 9, 9));
}

TEST(Intersection, RayAgainstTriangle)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case
    {
        Ray ray;
        bool hit;
        float t;
    };
    const Case cases[] = {
        {Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, -1)), true, 2.0f}, // front
        {Ray(Vector3f(0.25f, 0.25f, -3), Vector3f(0, 0, 1)), true, 3.0f}, // back-facing
        {Ray(Vector3f(1, 0, 1), Vector3f(0, 0, -1)), true, 1.0f},         // through vertex b (u = 1, v = 0)
        {Ray(Vector3f(0.2f, 0.2f, 0), Vector3f(0, 0, 1)), true, 0.0f},    // origin on the triangle
        {Ray(Vector3f(0.8f, 0.8f, 1), Vector3f(0, 0, -1)), false, 0.0f},  // beyond the hypotenuse
        {Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, 1)), false, 0.0f}, // pointing away
        {Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(1, 0, 0)), false, 0.0f}, // parallel
    };
    for (const Case& k : cases) {
        float t = -1.0f;
        EXPECT_EQ(IntersectRayTriangle(k.ray, a, b, c, t), k.hit) << k.ray.m_Origin.x << " " << k.ray.m_Origin.z;
        EXPECT_EQ(IntersectRayTriangle(k.ray, a, b, c), k.hit);
        if (k.hit) {
            EXPECT_FLOAT_EQ(t, k.t);
        }
    }
    // A degenerate triangle never hits.
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0, 0, 1), Vector3f(0, 0, -1)), a, b, Vector3f(2, 0, 0)));
    EXPECT_FLOAT_EQ(TriangleArea(a, Vector3f(4, 0, 0), Vector3f(0, 3, 7)), 0.5f * 4.0f * std::sqrt(9.0f + 49.0f));
}

TEST(Intersection, ClipPolygonByPlane)
{
    const Plane keepPositiveX(1, 0, 0, 0);
    Vector3f out[8];
    Vector3f cuts[8];
    uint8_t outCount = 99;
    uint8_t cutCount = 0;

    const Vector3f triangle[3] = {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 1, 0)};
    ASSERT_TRUE(ClipPolygonByPlane(3, triangle, keepPositiveX, outCount, out, cutCount, cuts));
    ASSERT_EQ(outCount, 3);
    EXPECT_EQ(out[0], triangle[1]);
    EXPECT_EQ(out[1], triangle[2]);
    EXPECT_EQ(out[2], triangle[0]);
    EXPECT_EQ(cutCount, 0);

    const Vector3f behind[3] = {Vector3f(-1, 0, 0), Vector3f(-2, 0, 0), Vector3f(-1, 1, 0)};
    EXPECT_FALSE(ClipPolygonByPlane(3, behind, keepPositiveX, outCount, out, cutCount, cuts));
    EXPECT_EQ(outCount, 0);
    EXPECT_EQ(cutCount, 0);

    outCount = 99;
    EXPECT_FALSE(ClipPolygonByPlane(2, triangle, keepPositiveX, outCount, out, cutCount, cuts));
    EXPECT_EQ(outCount, 0);

    // A square through the middle: two kept corners, two cut points; the cut list accumulates.
    const Vector3f square[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    ASSERT_TRUE(ClipPolygonByPlane(4, square, keepPositiveX, outCount, out, cutCount, cuts));
    ASSERT_EQ(outCount, 4);
    ASSERT_EQ(cutCount, 2);
    EXPECT_TRUE(CompareApproximately(out[0], Vector3f(0, -1, 0)));
    EXPECT_EQ(out[1], square[1]);
    EXPECT_EQ(out[2], square[2]);
    EXPECT_TRUE(CompareApproximately(out[3], Vector3f(0, 1, 0)));
    EXPECT_TRUE(CompareApproximately(cuts[0], Vector3f(0, -1, 0)));
    EXPECT_TRUE(CompareApproximately(cuts[1], Vector3f(0, 1, 0)));
    ASSERT_TRUE(ClipPolygonByPlane(4, square, keepPositiveX, outCount, out, cutCount, cuts));
    EXPECT_EQ(cutCount, 4);
}
} // namespace
