#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/geometry/AABBUtility.h"
#include "Runtime/foundation/geometry/FrustumGeometry.h"
#include "Runtime/foundation/geometry/Plane.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/MinMaxAABB.h"
#include "Runtime/foundation/math/Quaternion.h"

namespace {
const float kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

void ExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Bounds, CornerOrders)
{
    const AABB box(Vector3f(10, 20, 30), Vector3f(1, 2, 3));
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(corners[k], Vector3f((k & 1) ? 11 : 9, (k & 2) ? 22 : 18, (k & 4) ? 33 : 27)) << k;

    const MinMaxAABB minMax(Vector3f(-1, -2, -3), Vector3f(1, 2, 3));
    GetMinMaxAABBCorners(minMax, corners);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(corners[k], Vector3f(kSigns[k][0], 2 * kSigns[k][1], 3 * kSigns[k][2])) << k;
}

TEST(Bounds, TransformedBoxesAgree)
{
    const AABB box(Vector3f(1, -2, 0.5f), Vector3f(1, 2, 3));
    AABB out;
    TransformAABB(box, Matrix4x4f(), out);
    EXPECT_EQ(out, box);
    TransformAABBExact(box, Matrix4x4f(), out);
    EXPECT_EQ(out, box);

    Matrix4x4f m;
    m.SetTRS(Vector3f(5, 0, -1), AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.7f), Vector3f(1, 2, 0.5f));
    AABB fast, exact;
    TransformAABB(box, m, fast);
    TransformAABBExact(box, m, exact);
    ExpectNear(fast.m_Center, exact.m_Center);
    ExpectNear(fast.m_Extent, exact.m_Extent);

    MinMaxAABB byCorners(Vector3f(100, 100, 100), Vector3f(-100, -100, -100));
    TransformAABBByCorners(MinMaxAABB(box), m, byCorners);
    ExpectNear(byCorners.m_Min, exact.GetMin());
    ExpectNear(byCorners.m_Max, exact.GetMax());

    // The output may be the input.
    AABB inPlace = box;
    TransformAABB(inPlace, m, inPlace);
    EXPECT_EQ(inPlace, fast);
}

TEST(Bounds, BoxInsideBox)
{
    const AABB outer(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    EXPECT_TRUE(IsAABBInsideAABB(outer, outer));
    EXPECT_TRUE(IsAABBInsideAABB(AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)), outer)); // touches +x
    EXPECT_FALSE(IsAABBInsideAABB(AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), outer));
    EXPECT_FALSE(IsAABBInsideAABB(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 2.5f)), outer));
    EXPECT_FALSE(IsAABBInsideAABB(outer, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))));
}

Matrix4x4f InverseProjection(float fov, float zNear, float zFar)
{
    Matrix4x4f projection, inverse;
    projection.SetPerspective(fov, 1.0f, zNear, zFar);
    projection.Invert(inverse);
    return inverse;
}

TEST(Frustum, PointsInFrustumOrder)
{
    Vector3f points[8];
    GetFrustumPoints(InverseProjection(90.0f, 1.0f, 3.0f), points);
    for (int i = 0; i < 8; ++i) {
        const float depth = i < 4 ? 1.0f : 3.0f;
        ExpectNear(points[i], Vector3f(kSigns[i][0] * depth, kSigns[i][1] * depth, -depth));
    }

    // A corner whose w is 0 becomes the origin instead of an infinity.
    Matrix4x4f m;
    m.Get(3, 0) = 0.5f;
    m.Get(3, 1) = 0.5f;
    m.Get(3, 3) = 0.0f;
    GetFrustumPoints(m, points);
    for (int i : {1, 3, 5, 7})
        EXPECT_EQ(points[i], Vector3f::zero) << i;
    EXPECT_EQ(points[2], Vector3f(1, 1, -1));
    EXPECT_EQ(points[0], Vector3f(1, 1, 1)); // (-1, -1, -1) / -1
}

TEST(Frustum, SlicePoints)
{
    Vector3f points[8], slice[8];
    GetFrustumPoints(InverseProjection(90.0f, 1.0f, 3.0f), points);
    GetFrustumSlicePoints(points, 0.25f, 1.5f, slice);
    for (int i = 0; i < 4; ++i) {
        ExpectNear(slice[i], points[i] + (points[i + 4] - points[i]) * 0.25f);
        ExpectNear(slice[i + 4], points[i] + (points[i + 4] - points[i]) * 1.5f); // not clamped
    }
    // In place: the far points are read before they are overwritten.
    Vector3f original[8];
    for (int i = 0; i < 8; ++i)
        original[i] = points[i];
    GetFrustumSlicePoints(points, 0.5f, 0.0f, points);
    for (int i = 0; i < 4; ++i) {
        ExpectNear(points[i], (original[i] + original[i + 4]) * 0.5f);
        EXPECT_EQ(points[i + 4], original[i]);
    }
}

TEST(Frustum, BoundingSphereCandidates)
{
    // A wide far face contains the near face: the far diagonal's sphere.
    Vector3f points[8];
    GetFrustumPoints(InverseProjection(90.0f, 1.0f, 3.0f), points);
    Vector3f center;
    float radius;
    CalculateFrustumBoundingSphere(points, center, radius);
    ExpectNear(center, Vector3f(0, 0, -3));
    EXPECT_NEAR(radius, std::sqrt(18.0f), 1e-4f);

    // Points 0 and 3 far apart around small far points: the sphere on points 0 and 3.
    Vector3f wideNear[8] = {Vector3f(0, -10, 0), Vector3f(),         Vector3f(), Vector3f(0, 10, 0),
                            Vector3f(),          Vector3f(1, 0, -1), Vector3f(), Vector3f(-1, 0.5f, -1)};
    CalculateFrustumBoundingSphere(wideNear, center, radius);
    EXPECT_EQ(center, Vector3f(0, 0, 0));
    EXPECT_EQ(radius, 10.0f);

    // A long thin slice: neither diagonal sphere fits, so the sphere passes through all four
    // of points 0, 3, 5 and 7.
    Vector3f thin[8];
    for (int i = 0; i < 8; ++i)
        thin[i] = Vector3f(kSigns[i][0], kSigns[i][1], i < 4 ? 0.0f : -10.0f);
    CalculateFrustumBoundingSphere(thin, center, radius);
    for (int i : {0, 3, 5, 7})
        EXPECT_NEAR(Magnitude(thin[i] - center), radius, 1e-3f) << i;
}

TEST(Frustum, SphereFrom4Points)
{
    const Vector3f c(1, 2, 3);
    const Vector3f onSphere[4] = {c + Vector3f(2, 0, 0), c + Vector3f(0, 2, 0), c + Vector3f(0, 0, 2),
                                  c + Vector3f(-2, 0, 0)};
    Vector3f center;
    float radius;
    CalculateSphereFrom4Points(onSphere, center, radius);
    ExpectNear(center, c);
    EXPECT_NEAR(radius, 2.0f, 1e-4f);

    // Coplanar points have no sphere through them: a finite sphere around them instead.
    const Vector3f coplanar[4] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(3, 3, 0)};
    CalculateSphereFrom4Points(coplanar, center, radius);
    ASSERT_TRUE(std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(center.z));
    ASSERT_TRUE(std::isfinite(radius));
    for (const Vector3f& p : coplanar)
        EXPECT_LE(Magnitude(p - center), radius * 1.0001f);
}

TEST(Frustum, PyramidPoints)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    Vector3f points[5];
    CalculatePyramidPoints(m, 4.0f, 2.0f, points);
    EXPECT_EQ(points[0], Vector3f(1, 2, 3));
    EXPECT_EQ(points[1], Vector3f(-1, 0, 7));
    EXPECT_EQ(points[2], Vector3f(3, 0, 7));
    EXPECT_EQ(points[3], Vector3f(3, 4, 7));
    EXPECT_EQ(points[4], Vector3f(-1, 4, 7));
}

TEST(Frustum, ProjectedBoundsClipAndClamp)
{
    const Plane keepPositiveZ(0, 0, 1, 0);
    const Matrix4x4f identity;

    // One face straddling the plane: only the part in front counts.
    const Vector3f straddling[4] = {Vector3f(0, 0, -1), Vector3f(1, 0, -1), Vector3f(1, 0.5f, 1), Vector3f(0, 0.5f, 1)};
    const uint8_t four[2] = {4, 4};
    MinMaxAABB bounds;
    CalculateProjectedBounds(straddling, four, 1, keepPositiveZ, identity, bounds);
    ExpectNear(bounds.m_Min, Vector3f(0, 0.25f, 0));
    ExpectNear(bounds.m_Max, Vector3f(1, 0.5f, 1));

    // Wholly behind the plane: the box is left as it was, empty or not.
    const Vector3f behind[8] = {Vector3f(0, 0, -1), Vector3f(1, 0, -1), Vector3f(1, 1, -1), Vector3f(0, 1, -1),
                                Vector3f(0, 0, -2), Vector3f(1, 0, -2), Vector3f(1, 1, -2), Vector3f(0, 1, -2)};
    MinMaxAABB empty;
    CalculateProjectedBounds(behind, four, 2, keepPositiveZ, identity, empty);
    EXPECT_FALSE(empty.IsValid());
    MinMaxAABB preset(Vector3f(-0.5f, -0.5f, 2), Vector3f(0.5f, 0.5f, 3));
    CalculateProjectedBounds(behind, four, 2, keepPositiveZ, identity, preset);
    EXPECT_EQ(preset.m_Min, Vector3f(-0.5f, -0.5f, 2));
    EXPECT_EQ(preset.m_Max, Vector3f(0.5f, 0.5f, 3));

    // Larger than the screen: x and y clamped to [-1, 1], z kept.
    const Vector3f huge[4] = {Vector3f(-5, -5, 7), Vector3f(5, -5, 7), Vector3f(5, 5, 7), Vector3f(-5, 5, 7)};
    MinMaxAABB clamped;
    CalculateProjectedBounds(huge, four, 1, keepPositiveZ, identity, clamped);
    EXPECT_EQ(clamped.m_Min, Vector3f(-1, -1, 7));
    EXPECT_EQ(clamped.m_Max, Vector3f(1, 1, 7));

    // Points are divided by w.
    Matrix4x4f halve;
    halve.Get(3, 3) = 2.0f;
    MinMaxAABB divided;
    CalculateProjectedBounds(straddling, four, 1, keepPositiveZ, halve, divided);
    ExpectNear(divided.m_Max, Vector3f(0.5f, 0.25f, 0.5f));
}

TEST(Frustum, ProjectedBoundsRejectsOversizedFace)
{
    Vector3f ring[65];
    for (int i = 0; i < 65; ++i)
        ring[i] = Vector3f(std::cos(i * 0.0966f), std::sin(i * 0.0966f), 1);
    const uint8_t count[1] = {65};
    MinMaxAABB bounds;
    CalculateProjectedBounds(ring, count, 1, Plane(0, 0, 1, 0), Matrix4x4f(), bounds);
    EXPECT_FALSE(bounds.IsValid());
}

void BoxPoints(const MinMaxAABB& box, Vector3f* points)
{
    GetMinMaxAABBCorners(box, points);
}

TEST(ShadowVolume, FrustumOutsideBoxAppendsNothing)
{
    Vector3f points[8];
    BoxPoints(MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)), points);
    dynamic_array<Vector3f> out;
    out.push_back(Vector3f(42, 42, 42));
    ClipFrustumToBoxAndExtrude(points, Vector3f(0, -1, 0), MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], Vector3f(42, 42, 42));
}

TEST(ShadowVolume, InsideFrustumIsKeptWithExtrusionsToTheBoxFace)
{
    Vector3f points[8];
    BoxPoints(MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)), points);
    const MinMaxAABB box(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    dynamic_array<Vector3f> out;
    // Light shining down: each vertex extrudes up to the top of the box.
    ClipFrustumToBoxAndExtrude(points, Vector3f(0, -1, 0), box, out);
    ASSERT_EQ(out.size(), 48u); // six faces of four vertices, each with its extrusion
    for (size_t i = 0; i < out.size(); i += 2) {
        EXPECT_EQ(std::fabs(out[i].x), 1.0f);
        EXPECT_EQ(std::fabs(out[i].y), 1.0f);
        EXPECT_EQ(std::fabs(out[i].z), 1.0f);
        EXPECT_EQ(out[i + 1], Vector3f(out[i].x, 10, out[i].z));
    }
}

TEST(ShadowVolume, StraddlingFrustumIsClippedToTheBox)
{
    Vector3f points[8];
    BoxPoints(MinMaxAABB(Vector3f(-1, 0.25f, 0.25f), Vector3f(2, 0.75f, 0.75f)), points);
    const MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    dynamic_array<Vector3f> out;
    ClipFrustumToBoxAndExtrude(points, Vector3f(1, 0, 0), box, out);
    ASSERT_FALSE(out.empty());
    MinMaxAABB volume;
    for (const Vector3f& p : out)
        volume.Encapsulate(p);
    ExpectNear(volume.m_Min, Vector3f(0, 0.25f, 0.25f), 1e-5f);
    ExpectNear(volume.m_Max, Vector3f(1, 0.75f, 0.75f), 1e-5f);
}

TEST(ShadowVolume, RandomFrustaStayInsideTheBox)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const MinMaxAABB box(Vector3f(-2, -1, -3), Vector3f(2, 1, 3));
    size_t total = 0;
    for (int round = 0; round < 300; ++round) {
        Matrix4x4f projection, view, viewProjection, inverse;
        projection.SetPerspective(30.0f + 60.0f * std::fabs(u(rng)), 1.0f + u(rng) * 0.5f, 0.5f,
                                  2.0f + 6.0f * std::fabs(u(rng)));
        const Quaternionf rotation =
            AxisAngleToQuaternion(Normalize(Vector3f(u(rng), u(rng), u(rng)) + Vector3f(0, 0, 0.01f)), 3.0f * u(rng));
        view.SetTRS(Vector3f(3 * u(rng), 2 * u(rng), 3 * u(rng)), rotation, Vector3f(1, 1, 1));
        viewProjection = projection * view;
        viewProjection.Invert(inverse);
        Vector3f points[8];
        GetFrustumPoints(inverse, points);
        const Vector3f direction = Normalize(Vector3f(u(rng), u(rng) - 1.5f, u(rng)));

        dynamic_array<Vector3f> out;
        ClipFrustumToBoxAndExtrude(points, direction, box, out);
        total += out.size();
        for (const Vector3f& p : out)
            for (int a = 0; a < 3; ++a) {
                EXPECT_GE(p[a], box.m_Min[a] - 1e-3f);
                EXPECT_LE(p[a], box.m_Max[a] + 1e-3f);
            }
    }
    EXPECT_GT(total, 0u);
}
} // namespace
