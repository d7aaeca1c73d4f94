#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/foundation/math/AnimationCurve.h"
#include "Runtime/foundation/math/tests/RecordingTransfer.h"

namespace {
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

AnimationCurve UnitCurve(float slope, int post = kCurveWrapClamp, int pre = kCurveWrapClamp)
{
    const Keyframe keys[] = {Key(0, 0, slope, slope), Key(1, 1, slope, slope)};
    AnimationCurve curve;
    curve.Assign(keys, keys + 2);
    curve.SetPostInfinity(post);
    curve.SetPreInfinity(pre);
    return curve;
}

// Irregular keys with mixed slopes.
AnimationCurve WavyCurve(int pre, int post)
{
    const Keyframe keys[] = {Key(-0.5f, 1.0f, 0.0f, 2.0f), Key(0.1f, -1.0f, 3.0f, -1.0f),
                             Key(0.2f, 0.5f, 0.5f, 0.5f),  Key(0.9f, 2.0f, -4.0f, 1.0f),
                             Key(1.0f, 1.5f, 0.0f, 0.0f),  Key(2.5f, -0.5f, 1.0f, -2.0f)};
    AnimationCurve curve;
    curve.Assign(keys, keys + 6);
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}
} // namespace

TEST(AnimationCurve, EvaluatesHermiteSegments)
{
    AnimationCurve linear = UnitCurve(1.0f);
    EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 0.5f);
    AnimationCurve smooth = UnitCurve(0.0f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
    EXPECT_EQ(smooth.Evaluate(0.25f), 0.15625f);
    EXPECT_EQ(smooth.EvaluateUncached(0.25f), 0.15625f);
    EXPECT_EQ(smooth.Evaluate(0.0f), 0.0f);

    // A stepped key holds its value until the next key.
    const Keyframe stepped[] = {Key(0, 2, 0, kInf), Key(1, 5), Key(2, 6)};
    AnimationCurve step;
    step.Assign(stepped, stepped + 3);
    EXPECT_EQ(step.Evaluate(0.9f), 2.0f);
    EXPECT_EQ(step.EvaluateUncached(0.9f), 2.0f);
    EXPECT_GT(step.Evaluate(1.5f), 5.0f);
}

TEST(AnimationCurve, WrapModes)
{
    AnimationCurve clamp = UnitCurve(0.0f, kCurveWrapClamp);
    EXPECT_EQ(clamp.Evaluate(5.0f), 1.0f);
    // Later calls beyond the end are answered from the same cached span.
    const AnimationCurve::Cache cached = clamp.GetEvaluationCache();
    EXPECT_EQ(cached.time, 1.0f);
    EXPECT_EQ(cached.timeEnd, kInf);
    EXPECT_EQ(clamp.Evaluate(1.0f), 1.0f);
    EXPECT_EQ(clamp.Evaluate(1e30f), 1.0f);
    EXPECT_EQ(clamp.GetEvaluationCache().time, cached.time);
    EXPECT_EQ(clamp.GetEvaluationCache().index, cached.index);
    EXPECT_EQ(clamp.Evaluate(-3.0f), 0.0f);

    AnimationCurve repeat = UnitCurve(0.0f, kCurveWrapRepeat, kCurveWrapRepeat);
    EXPECT_FLOAT_EQ(repeat.Evaluate(1.25f), 0.15625f);
    EXPECT_FLOAT_EQ(repeat.Evaluate(3.25f), 0.15625f);
    EXPECT_EQ(repeat.Evaluate(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(repeat.Evaluate(-0.75f), 0.15625f);

    AnimationCurve pingPong = UnitCurve(0.0f, kCurveWrapPingPong, kCurveWrapPingPong);
    const float at75 = pingPong.Evaluate(0.75f);
    EXPECT_FLOAT_EQ(pingPong.Evaluate(1.25f), at75);
    EXPECT_FLOAT_EQ(pingPong.Evaluate(2.25f), 0.15625f);
    EXPECT_FLOAT_EQ(pingPong.Evaluate(-0.25f), 0.15625f);

    // Unknown modes behave as repeat.
    AnimationCurve other = UnitCurve(0.0f, 7, -3);
    EXPECT_FLOAT_EQ(other.Evaluate(1.25f), 0.15625f);
    EXPECT_FLOAT_EQ(other.Evaluate(-0.75f), 0.15625f);
}

TEST(AnimationCurve, DegenerateCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(empty.EvaluateUncached(0.5f), 0.0f);
    EXPECT_EQ(empty.GetTimeRange(), std::make_pair(kInf, -kInf));

    const Keyframe single[] = {Key(3, 7)};
    AnimationCurve one;
    one.Assign(single, single + 1);
    EXPECT_EQ(one.Evaluate(-100.0f), 7.0f);
    EXPECT_EQ(one.GetTimeRange(), std::make_pair(3.0f, 3.0f));

    const Keyframe nonFinite[] = {Key(0, 1), Key(kInf, 2)};
    AnimationCurve infinite;
    infinite.Assign(nonFinite, nonFinite + 2);
    EXPECT_EQ(infinite.Evaluate(0.5f), 0.0f);

    // Two keys at one time: the cached segment uses a minimum width and stays finite.
    const Keyframe doubled[] = {Key(0, 1), Key(0, 3), Key(1, 3)};
    AnimationCurve jump;
    jump.Assign(doubled, doubled + 3);
    EXPECT_EQ(jump.Evaluate(0.0f), 1.0f);
    EXPECT_EQ(jump.Evaluate(0.5f), 3.0f);
    const Keyframe doubledEnd[] = {Key(0, 0), Key(1, 1), Key(1, 5)};
    AnimationCurve end;
    end.Assign(doubledEnd, doubledEnd + 3);
    end.SetPostInfinity(kCurveWrapPingPong);
    EXPECT_EQ(end.EvaluateUncached(1.0f), 5.0f);

    // All keys at one time wrap to that time instead of giving NaN.
    const Keyframe sameTime[] = {Key(2, 4), Key(2, 4)};
    for (int mode : {kCurveWrapPingPong, kCurveWrapRepeat, kCurveWrapClamp}) {
        AnimationCurve flat;
        flat.Assign(sameTime, sameTime + 2);
        flat.SetPreInfinity(mode);
        flat.SetPostInfinity(mode);
        EXPECT_EQ(flat.Evaluate(1.0f), 4.0f) << mode;
        EXPECT_EQ(flat.Evaluate(3.0f), 4.0f) << mode;
    }
}

TEST(AnimationCurve, CachedMatchesUncached)
{
    const int modes[] = {kCurveWrapPingPong, kCurveWrapRepeat, kCurveWrapClamp};
    for (int pre : modes)
        for (int post : modes) {
            AnimationCurve curve = WavyCurve(pre, post);
            uint32_t seed = 12345;
            // Forward and backward sweeps step through neighbours; the pseudo-random
            // times jump far and take the binary search.
            for (int pass = 0; pass < 3; ++pass)
                for (int i = 0; i <= 700; ++i) {
                    float t;
                    if (pass == 0)
                        t = -3.0f + i * 0.01f;
                    else if (pass == 1)
                        t = 4.0f - i * 0.01f;
                    else {
                        seed = seed * 1664525u + 1013904223u;
                        t = -3.0f + (seed >> 8) * (7.0f / 16777216.0f);
                    }
                    // At the last key, repeat wraps to the first key in the cached path
                    // only; the uncached wrap leaves times inside the range alone.
                    if (post == kCurveWrapRepeat && t == curve.GetTimeRange().second)
                        continue;
                    const float expected = curve.EvaluateUncached(t);
                    EXPECT_NEAR(curve.Evaluate(t), expected, 2e-4f * (1.0f + std::fabs(expected)))
                        << "t " << t << " pre " << pre << " post " << post;
                }
        }
}

TEST(AnimationCurve, SegmentSearchWithAnyHint)
{
    const AnimationCurve curve = WavyCurve(kCurveWrapClamp, kCurveWrapClamp);
    const int count = curve.GetKeyCount();
    const float times[] = {-0.5f, -0.2f, 0.1f, 0.15f, 0.2f, 0.5f, 0.9f, 0.95f, 1.0f, 2.0f, 2.49f};
    for (int hint = -1; hint < count; ++hint)
        for (float t : times) {
            AnimationCurve::Cache cache;
            cache.index = hint;
            int lhs = -1, rhs = -1;
            curve.FindSegmentKeys(cache, t, lhs, rhs);
            ASSERT_GE(lhs, 0);
            ASSERT_LT(lhs, count - 1);
            EXPECT_EQ(rhs, lhs + 1);
            EXPECT_LE(curve.GetKey(lhs).time, t) << "hint " << hint << " t " << t;
            EXPECT_LT(t, curve.GetKey(rhs).time) << "hint " << hint << " t " << t;
        }
}

TEST(AnimationCurve, SegmentCoefficients)
{
    struct Case
    {
        const char* name;
        Keyframe left, right;
        float coeff[4]; // a, b, c, d of a t^3 + b t^2 + c t + d
    };
    const Case cases[] = {
        {"linear", Key(0, 0, 1, 1), Key(1, 1, 1, 1), {0, 0, 1, 0}},
        {"ease", Key(0, 0), Key(1, 1), {-2, 3, 0, 0}},
        {"half width", Key(1, 2), Key(1.5f, 3), {-16, 12, 0, 2}},
        // Keys at one time: dt is 1e-4, so the coefficients stay finite.
        {"same time", Key(1, 0), Key(1, 1), {-2e12f, 3e8f, 0, 0}},
        {"stepped out", Key(0, 4, 0, kInf), Key(1, 9), {0, 0, 0, 4}},
        {"stepped in", Key(0, 4), Key(1, 9, kInf, 0), {0, 0, 0, 4}},
    };
    for (const Case& c : cases) {
        const Keyframe keys[] = {c.left, c.right};
        AnimationCurve curve;
        curve.Assign(keys, keys + 2);
        float coeff[4];
        curve.GetSegmentCoefficients(0, 1, coeff);
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(std::isfinite(coeff[k])) << c.name << " " << k;
            EXPECT_NEAR(coeff[k], c.coeff[k], std::fabs(c.coeff[k]) * 1e-3f + 1e-5f) << c.name << " " << k;
        }
    }

    // InvalidateCache empties the evaluation cache, so the next lookup sees changed keys.
    AnimationCurve curve = UnitCurve(1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    EXPECT_NE(curve.GetEvaluationCache().time, kInf);
    curve.InvalidateCache();
    EXPECT_EQ(curve.GetEvaluationCache().time, kInf);
}

TEST(AnimationCurve, DropNonFiniteKeys)
{
    const Keyframe keys[] = {Key(0, 0), Key(0.5f, kNaN), Key(1, 1), Key(kInf, 2), Key(2, -kInf), Key(3, 3)};
    AnimationCurve curve;
    curve.Assign(keys, keys + 6);
    curve.DropNonFiniteKeys();
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 1.0f);
    EXPECT_EQ(curve.GetKey(2).time, 3.0f);
    EXPECT_EQ(curve.GetEvaluationCache().time, kInf);
}

TEST(AnimationCurve, VectorCurveEvaluatesPerComponent)
{
    KeyframeTpl<Vector3f> keys[2] = {KeyframeTpl<Vector3f>(0, Vector3f(0, 10, -1)),
                                     KeyframeTpl<Vector3f>(1, Vector3f(1, 20, -1))};
    keys[0].outSlope = Vector3f(0, kInf, 0); // only y is stepped
    AnimationCurveVec3 curve;
    curve.Assign(keys, keys + 2);
    const Vector3f v = curve.Evaluate(0.25f);
    EXPECT_FLOAT_EQ(v.x, 0.15625f);
    EXPECT_EQ(v.y, 10.0f);
    EXPECT_EQ(v.z, -1.0f);
    EXPECT_EQ(curve.EvaluateUncached(0.25f), v);

    AnimationCurveQuat rotations;
    const KeyframeTpl<Quaternionf> q[] = {KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)),
                                          KeyframeTpl<Quaternionf>(2, Quaternionf(0, 1, 0, 0))};
    rotations.Assign(q, q + 2);
    EXPECT_FLOAT_EQ(rotations.Evaluate(1.0f).y, 0.5f);
    EXPECT_EQ(rotations.GetTimeRange(), std::make_pair(0.0f, 2.0f));
}

TEST(AnimationCurve, TransferFieldsAndCacheResetOnRead)
{
    AnimationCurve curve = UnitCurve(1.0f, kCurveWrapRepeat, kCurveWrapPingPong);
    RecordingTransfer writer;
    curve.Transfer(writer);
    EXPECT_EQ(writer.version, 2);
    const std::vector<std::string> expected = {"m_Curve.size",         "m_Curve.data.time",     "m_Curve.data.value",
                                               "m_Curve.data.inSlope", "m_Curve.data.outSlope", "m_Curve.data.time",
                                               "m_Curve.data.value",   "m_Curve.data.inSlope",  "m_Curve.data.outSlope",
                                               "m_PreInfinity",        "m_PostInfinity",        "m_RotationOrder"};
    EXPECT_EQ(writer.Names(), expected);
    EXPECT_EQ(writer.At("m_PreInfinity"), 0.0);
    EXPECT_EQ(writer.At("m_PostInfinity"), 1.0);
    EXPECT_EQ(writer.At("m_RotationOrder"), 4.0);

    AnimationCurve read;
    const Keyframe other[] = {Key(0, 5), Key(10, 6)};
    read.Assign(other, other + 2);
    read.Evaluate(5.0f);
    RecordingTransfer reader(writer.fields);
    read.Transfer(reader);
    EXPECT_EQ(read.GetEvaluationCache().time, kInf);
    EXPECT_EQ(read.GetKeyCount(), 2);
    EXPECT_EQ(read.GetPostInfinity(), kCurveWrapRepeat);
    EXPECT_FLOAT_EQ(read.Evaluate(1.5f), 0.5f);
}
