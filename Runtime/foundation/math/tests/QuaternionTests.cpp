#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/foundation/math/MathUtils.h"
#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/tests/MathTestHelpers.h"

namespace {
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance = 1e-5f)
{
    EXPECT_TRUE(CompareApproximately(a, b, tolerance))
        << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y << ", " << b.z
        << ", " << b.w << ")";
}
} // namespace

TEST(EulerToQuaternion, EngineOrderAppliesZThenXThenY)
{
    ExpectVectorNear(RotateVectorByQuat(EulerToQuaternion(Vector3f(0, kPI / 2, 0)), Vector3f(1, 0, 0)),
                     Vector3f(0, 0, -1));

    const Vector3f euler(0.5f, 0.3f, 0.2f);
    const Quaternionf q = EulerToQuaternion(euler);
    const Vector3f v(0.3f, -1.0f, 2.0f);
    const Vector3f expected =
        RotateVectorByQuat(AxisAngleToQuaternion(Vector3f::yAxis, euler.y),
                           RotateVectorByQuat(AxisAngleToQuaternion(Vector3f::xAxis, euler.x),
                                              RotateVectorByQuat(AxisAngleToQuaternion(Vector3f::zAxis, euler.z), v)));
    ExpectVectorNear(RotateVectorByQuat(q, v), expected);

    Matrix3x3f m;
    MatrixFromQuaternion(q, m);
    ExpectVectorNear(m.MultiplyVector3(v), expected);
}

TEST(QuaternionToEuler, RoundTripsInEveryOrder)
{
    const Vector3f angles[] = {{0.5f, 0.3f, 0.2f}, {-1.2f, 2.5f, -0.7f}, {1.4f, -3.0f, 3.0f}, {0, 0, 0}};
    for (int order = 0; order < 6; ++order)
        for (const Vector3f& e : angles) {
            const EulerOrder o = static_cast<EulerOrder>(order);
            const Quaternionf q = EulerToQuaternion(e, o);
            const Vector3f back = QuaternionToEuler(q, o);
            ExpectSameRotation(EulerToQuaternion(back, o), q);
        }
    ExpectVectorNear(QuaternionToEuler(EulerToQuaternion(Vector3f(0.5f, 0.3f, 0.2f))), Vector3f(0.5f, 0.3f, 0.2f));
}

TEST(QuaternionToEuler, PoleTakesTheVerticalRotationIntoY)
{
    const Vector3f up = QuaternionToEuler(EulerToQuaternion(Vector3f(kPI / 2, 0.7f, 0.4f)));
    EXPECT_NEAR(up.x, kPI / 2, 2e-3f);
    EXPECT_NEAR(up.y, 0.3f, 1e-5f);
    EXPECT_EQ(up.z, 0.0f);
    const Vector3f down = QuaternionToEuler(EulerToQuaternion(Vector3f(-kPI / 2, 0.7f, 0.4f)));
    EXPECT_NEAR(down.x, -kPI / 2, 2e-3f);
    EXPECT_NEAR(down.y, 1.1f, 1e-5f);
    EXPECT_EQ(down.z, 0.0f);

    // The other orders also give the same rotation back with one angle zeroed at the pole.
    const int asinAxis[6] = {1, 2, 2, 0, 0, 1};
    for (int order = 0; order < 6; ++order) {
        const EulerOrder o = static_cast<EulerOrder>(order);
        Vector3f e(0.6f, -0.9f, 0.35f);
        e[asinAxis[order]] = -kPI / 2;
        const Quaternionf q = EulerToQuaternion(e, o);
        const Vector3f back = QuaternionToEuler(q, o);
        ExpectSameRotation(EulerToQuaternion(back, o), q, 1e-4f);
        EXPECT_TRUE(back.x == 0.0f || back.y == 0.0f || back.z == 0.0f) << order;
    }
}

TEST(QuaternionSlerp, ShorterArcAndUnclampedT)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.3f, 1.0f, -0.5f));
    const Quaternionf negated(-q.x, -q.y, -q.z, -q.w);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        const Quaternionf r = Quaternionf::Slerp(q, negated, t);
        EXPECT_NEAR(r.x, q.x, 1e-6f);
        EXPECT_NEAR(r.w, q.w, 1e-6f);
    }

    const Quaternionf a;
    const Quaternionf b = AxisAngleToQuaternion(Vector3f::zAxis, kPI / 2);
    ExpectSameRotation(Quaternionf::Slerp(a, b, 0.5f), AxisAngleToQuaternion(Vector3f::zAxis, kPI / 4));
    ExpectVectorNear(RotateVectorByQuat(Quaternionf::Slerp(a, b, 2.0f), Vector3f(1, 0, 0)), Vector3f(-1, 0, 0));
    ExpectSameRotation(Quaternionf::Slerp(a, b, -1.0f), AxisAngleToQuaternion(Vector3f::zAxis, -kPI / 2));

    // Close rotations take the normalised linear path.
    const Quaternionf c = AxisAngleToQuaternion(Vector3f::xAxis, 0.1f);
    const Quaternionf mid = Quaternionf::Slerp(a, c, 0.5f);
    EXPECT_NEAR(Magnitude(mid), 1.0f, 1e-6f);
    ExpectSameRotation(mid, AxisAngleToQuaternion(Vector3f::xAxis, 0.05f));
}

TEST(Quaternion, FromToAndLookRotation)
{
    const Quaternionf q = Quaternionf::FromToRotation(Vector3f(2, 0, 0), Vector3f(0, 0, 5));
    ExpectVectorNear(RotateVectorByQuat(q, Vector3f(1, 0, 0)), Vector3f(0, 0, 1));
    EXPECT_EQ(Quaternionf::FromToRotation(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), Quaternionf());

    Quaternionf look(1, 2, 3, 4);
    ASSERT_TRUE(Quaternionf::LookRotation(Vector3f(1, 0, 1), Vector3f(0, 1, 0), look));
    ExpectVectorNear(RotateVectorByQuat(look, Vector3f(0, 0, 1)), Normalize(Vector3f(1, 0, 1)));
    ExpectVectorNear(RotateVectorByQuat(look, Vector3f(0, 1, 0)), Vector3f(0, 1, 0));

    Quaternionf untouched(1, 2, 3, 4);
    EXPECT_FALSE(Quaternionf::LookRotation(Vector3f(0, 3, 0), Vector3f(0, 1, 0), untouched));
    EXPECT_EQ(untouched, Quaternionf(1, 2, 3, 4));

    // q1 * q2 applies q2 first.
    const Quaternionf rx = AxisAngleToQuaternion(Vector3f::xAxis, kPI / 2);
    const Quaternionf ry = AxisAngleToQuaternion(Vector3f::yAxis, kPI / 2);
    ExpectVectorNear(RotateVectorByQuat(ry * rx, Vector3f(0, 1, 0)),
                     RotateVectorByQuat(ry, RotateVectorByQuat(rx, Vector3f(0, 1, 0))));
    ExpectSameRotation(rx * Inverse(rx), Quaternionf());
}
