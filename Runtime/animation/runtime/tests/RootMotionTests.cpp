// Root-motion maths and the operations mixers and layers do on motion outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/MotionOutputBlend.h"
#include "Runtime/animation/runtime/RootMotion.h"
#include "Runtime/animation/runtime/XformMath.h"

using namespace velmora::animation;
using namespace velmora::math;
using velmora::human::HumanPoseMask;

namespace {

float4 AxisAngle(float x, float y, float z, float degrees)
{
    const float h = 0.5f * degrees * 3.14159265f / 180.0f;
    return float4{x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h)};
}

void ExpectNear4(const float4& a, const float4& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

void ExpectNearX(const xform& a, const xform& b, float tolerance, const char* what)
{
    ExpectNear4(a.t, b.t, tolerance, what);
    ExpectNear4(a.q, b.q, tolerance, what);
    ExpectNear4(a.s, b.s, tolerance, what);
}

const float4 kUnit{1.0f, 1.0f, 1.0f, 1.0f};

} // namespace

TEST(RootMotion, PowersDeltasAndVelocities)
{
    const xform quarter{float4{1, 0, 0, 0}, AxisAngle(0, 1, 0, 90), float4{2, 2, 2, 1}};
    ExpectNearX(TransformPower(quarter, 0), xformIdentity(), 0.0f, "count 0");
    ExpectNearX(TransformPower(quarter, -1), xformIdentity(), 0.0f, "count -1");
    ExpectNearX(TransformPower(quarter, 1), quarter, 0.0f, "count 1 keeps the scale");
    // Three quarter turns about +Y stepping one unit along the turning x axis.
    ExpectNearX(TransformPower(quarter, 3), xform{float4{0, 0, -1, 0}, AxisAngle(0, 1, 0, 270), kUnit}, 1e-6f,
                "count 3");
    ExpectNearX(TransformPower(quarter, 2), xform{float4{1, 0, -1, 0}, AxisAngle(0, 1, 0, 180), kUnit}, 1e-6f,
                "count 2");

    const xform p{float4{1, 2, 3, 0}, AxisAngle(0, 1, 0, 30), kUnit};
    const xform c{float4{4, 0, 1, 0}, AxisAngle(1, 0, 0, 45), kUnit};
    const xform s{float4{0, 0, 0, 0}, AxisAngle(0, 0, 1, 10), kUnit};
    const xform e{float4{0, 0, 5, 0}, AxisAngle(0, 0, 1, 40), kUnit};
    const xform direct = xformMulUnit(xformInvUnit(p), c);
    ExpectNearX(CycleDelta(c, p, s, e, 0), direct, 1e-6f, "n = 0");
    ExpectNearX(CycleDelta(c, p, s, s, 1), direct, 1e-5f, "n = 1 with start = stop");
    // Straight cycles of 5 units: three boundaries hold the two whole cycles between.
    const xform straightS{float4{0, 0, 0, 0}, float4{0, 0, 0, 1}, kUnit};
    const xform straightE{float4{0, 0, 5, 0}, float4{0, 0, 0, 1}, kUnit};
    const xform from{float4{0, 0, 4, 0}, float4{0, 0, 0, 1}, kUnit}, to{float4{0, 0, 1, 0}, float4{0, 0, 0, 1}, kUnit};
    EXPECT_NEAR(CycleDelta(to, from, straightS, straightE, 1).t.z, 2.0f, 1e-6f);
    EXPECT_NEAR(CycleDelta(to, from, straightS, straightE, 3).t.z, 12.0f, 1e-5f);

    MotionOutput output{};
    output.m_DeltaTime = 0.5f;
    AngularVelocityFromDelta(output, AxisAngle(0, 1, 0, 90));
    ExpectNear4(output.m_AngularVelocity, float4{0, 3.1416f, 0, 0}, 2e-3f, "90 degrees over 0.5 s");
    MotionVelocitiesFromDelta(output, xform{float4{1, 0, -2, 0}, float4{0, 0, 0, 1}, kUnit});
    ExpectNear4(output.m_Velocity, float4{2, 0, -4, 0}, 0.0f, "velocity");
    ExpectNear4(output.m_AngularVelocity, float4{0, 0, 0, 0}, 0.0f, "no turn");
    AngularVelocityFromDelta(output, float4{0, 0, 0, 0});
    ExpectNear4(output.m_AngularVelocity, float4{0, 0, 0, 0}, 0.0f, "zero quaternion");

    // Back from velocities: a zero angular velocity is the identity rotation.
    output.m_Velocity = float4{1, 2, 3, 0};
    output.m_AngularVelocity = float4{0, 0, 0, 0};
    ExpectNearX(MotionDeltaFromVelocity(output), xform{float4{0.5f, 1, 1.5f, 0}, float4{0, 0, 0, 1}, kUnit}, 0.0f,
                "no turn");
    output.m_AngularVelocity = float4{0, 3.14159265f / 2.0f, 0, 0};
    ExpectNear4(MotionRotationFromVelocity(output), AxisAngle(0, 1, 0, 45), 4e-4f, "quarter turn a second");

    output.m_DeltaTime = 0.0f;
    MotionVelocitiesFromDelta(output, xform{float4{1, 1, 1, 0}, AxisAngle(0, 1, 0, 90), kUnit});
    ExpectNear4(output.m_Velocity, float4{0, 0, 0, 0}, 0.0f, "no time");
    ExpectNear4(output.m_AngularVelocity, float4{0, 0, 0, 0}, 0.0f, "no time");
}

TEST(RootMotion, PolynomialsStayWithinTheirErrors)
{
    for (float a = -20.0f; a <= 20.0f; a += 0.01f) {
        ASSERT_NEAR(PolySin(a), std::sin(a), 4e-4f) << a;
        ASSERT_NEAR(PolyCos(a), std::cos(a), 4e-4f) << a;
    }
    for (float k = -1.0f; k <= 1.0f; k += 0.001f)
        ASSERT_NEAR(PolyAsin(k), std::asin(k), 1e-3f) << k;
    EXPECT_FALSE(std::isnan(PolyAsin(1.0000001f)));
}

namespace {

MotionOutput Source()
{
    MotionOutput m;
    InitMotionOutput(m);
    m.m_DeltaTime = 0.25f;
    m.m_Velocity = float4{1, 2, 3, 0};
    m.m_AngularVelocity = float4{0, 1, 0, 0};
    m.m_MotionX = xform{float4{1, 0, 0, 0}, AxisAngle(0, 1, 0, 90), kUnit};
    m.m_MotionStartX.q = AxisAngle(1, 0, 0, 40);
    m.m_PrevRootX = xform{float4{0, 1, 0, 0}, AxisAngle(1, 0, 0, 60), kUnit};
    m.m_TargetX.q = AxisAngle(0, 0, 1, 20);
    m.m_PrevLeftFootX.q = AxisAngle(0, 1, 0, 30);
    m.m_PrevRightFootX.t = float4{0, 0, 7, 0};
    m.m_GravityWeight = 0.8f;
    m.m_HorizontalMotionWeight = 1.0f;
    m.m_LeftFootSpeedT = 1;
    m.m_LeftFootSpeedQ = 2;
    m.m_RightFootSpeedT = 3;
    m.m_RightFootSpeedQ = 4;
    return m;
}

bool SameBytes(const MotionOutput& a, const MotionOutput& b)
{
    return std::memcmp(&a, &b, sizeof(MotionOutput)) == 0;
}

} // namespace

TEST(MotionOutput, AccumulationNormalisationBlendAndCopy)
{
    const HumanPoseMask full = velmora::human::FullHumanPoseMask();
    const MotionOutput source = Source();

    struct Case
    {
        const char* what;
        float weight, total;
        float4 motionQ;
        float velocityScale;
    };
    const Case cases[] = {
        {"one input of weight 1", 1.0f, 1.0f, AxisAngle(0, 1, 0, 90), 1.0f},
        {"one input of weight 0.5", 0.5f, 0.5f, AxisAngle(0, 1, 0, 45), 0.5f},
    };
    for (const Case& c : cases) {
        MotionOutput a;
        MotionOutputClearAccumulator(a);
        MotionOutputAccumulate(a, source, true, true, full, c.weight);
        MotionOutputNormalize(a, true, true, full, c.total);
        ExpectNear4(a.m_MotionX.q, c.motionQ, 1e-6f, c.what);
        ExpectNear4(a.m_Velocity, c.velocityScale * source.m_Velocity, 1e-6f, c.what);
        ExpectNear4(a.m_AngularVelocity, c.velocityScale * source.m_AngularVelocity, 1e-6f, c.what);
        EXPECT_FLOAT_EQ(a.m_GravityWeight, 0.8f) << c.what;
        EXPECT_FLOAT_EQ(a.m_HorizontalMotionWeight, 1.0f) << c.what;
        EXPECT_EQ(a.m_RightFootSpeedQ, 4.0f) << c.what;
        ExpectNear4(a.m_MotionX.t, c.weight * source.m_MotionX.t, 1e-6f, c.what);
    }

    // q and -q at half weight each: the same rotation, not a zero sum.
    MotionOutput negated = source;
    negated.m_MotionX.q = -1.0f * source.m_MotionX.q;
    negated.m_PrevRootX.q = -1.0f * source.m_PrevRootX.q;
    MotionOutput a;
    MotionOutputClearAccumulator(a);
    MotionOutputAccumulate(a, source, true, true, full, 0.5f);
    MotionOutputAccumulate(a, negated, true, true, full, 0.5f);
    MotionOutputNormalize(a, true, true, full, 1.0f);
    ExpectNear4(a.m_MotionX.q, source.m_MotionX.q, 1e-6f, "q and -q");
    ExpectNear4(a.m_PrevRootX.q, source.m_PrevRootX.q, 1e-6f, "q and -q root");

    // Blend: 1 or more is the masked copy; 0 changes only the foot speeds, to the larger.
    MotionOutput destination;
    InitMotionOutput(destination);
    destination.m_LeftFootSpeedT = 5.0f;
    for (float x : {1.0f, 2.5f}) {
        MotionOutput blended = destination, copied = destination;
        MotionOutputBlend(blended, source, true, true, full, x);
        MotionOutputCopy(copied, source, true, true, full);
        EXPECT_TRUE(SameBytes(blended, copied)) << x;
        EXPECT_EQ(copied.m_DeltaTime, destination.m_DeltaTime);
        EXPECT_EQ(copied.m_LeftFootSpeedT, 1.0f);
    }
    MotionOutput unchanged = destination;
    MotionOutputBlend(unchanged, source, true, true, full, 0.0f);
    MotionOutput expected = destination;
    expected.m_LeftFootSpeedQ = 2.0f;
    expected.m_RightFootSpeedT = 3.0f;
    expected.m_RightFootSpeedQ = 4.0f;
    EXPECT_TRUE(SameBytes(unchanged, expected));
    MotionOutput half = destination;
    MotionOutputBlend(half, source, true, true, full, 0.5f);
    ExpectNear4(half.m_Velocity, 0.5f * source.m_Velocity, 1e-6f, "half blend");
    ExpectNear4(half.m_MotionX.q, AxisAngle(0, 1, 0, 45), 1e-6f, "half blend");
    ExpectNear4(half.m_PrevRightFootX.t, float4{0, 0, 3.5f, 0}, 1e-6f, "half blend");

    // Copy with the human part and an empty mask: only the horizontal weight and foot speeds.
    const HumanPoseMask empty{{0, 0, 0}};
    MotionOutput masked = destination;
    MotionOutputCopy(masked, source, false, true, empty);
    expected = destination;
    expected.m_HorizontalMotionWeight = 1.0f;
    expected.m_LeftFootSpeedT = 1.0f;
    expected.m_LeftFootSpeedQ = 2.0f;
    expected.m_RightFootSpeedT = 3.0f;
    expected.m_RightFootSpeedQ = 4.0f;
    EXPECT_TRUE(SameBytes(masked, expected));
    MotionOutput none = destination;
    MotionOutputCopy(none, source, false, false, full);
    EXPECT_TRUE(SameBytes(none, destination));

    // Reset keeps the previous motion and the foot speeds.
    MotionOutput reset = source;
    reset.m_PrevMotionX.t = float4{9, 9, 9, 0};
    MotionOutputReset(reset);
    EXPECT_EQ(reset.m_PrevMotionX.t.x, 9.0f);
    EXPECT_EQ(reset.m_LeftFootSpeedQ, 2.0f);
    EXPECT_EQ(reset.m_DeltaTime, 0.0f);
    ExpectNearX(reset.m_TargetX, xformIdentity(), 0.0f, "reset");
    EXPECT_EQ(reset.m_GravityWeight, 0.0f);
}
