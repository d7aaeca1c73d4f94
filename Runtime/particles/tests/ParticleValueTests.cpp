// The particle values: polynomial forms, curve ranges, random values, gradient tables, the
// main settings' checks and the time advance.
#include <bit>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"
#include "Runtime/particles/values/MinMaxGradient.h"
#include "Runtime/particles/values/ParticleRandom.h"
#include "Runtime/scripting/ScriptingRandomState.h"

namespace {

AnimationCurve CurveOf(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

AnimationCurve EvenKeys(int count)
{
    AnimationCurve curve;
    dynamic_array<Keyframe> keys(kMemLabelTempAlloc);
    for (int i = 0; i < count; ++i)
        keys.push_back(Key(static_cast<float>(i) / static_cast<float>(count - 1), static_cast<float>(i % 2)));
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

template <class T> bool ReadValue(T& value, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    StreamReadTransfer transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, data.size());
    value.Transfer(transfer);
    const bool failed = transfer.GetCacheReader().HasFailed();
    transfer.GetCacheReader().EndRead();
    return !failed;
}

bool HasRoot(const double* roots, int count, double expected)
{
    for (int i = 0; i < count; ++i)
        if (std::fabs(roots[i] - expected) < 1e-3)
            return true;
    return false;
}

// Main settings as older data stored them (inline in the system's node): version 1 with a
// plain float delay and no scaling mode, version 3 with the seed read as "0 = automatic".
struct StoredSettings
{
    int16_t version = 4;
    float lengthInSec = 2.0f;
    float plainDelay = 1.5f;
    MinMaxCurve startDelay;
    float speed = 3.0f;
    bool looping = true, prewarm = false, playOnAwake = false, moveWithTransform = false, autoRandomSeed = true;
    int32_t scalingMode = 0;
    int32_t randomSeed = 0;

    static const char* GetTypeString() { return "ParticleSystem"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(lengthInSec, "lengthInSec");
        if (version <= 1)
            transfer.Transfer(plainDelay, "startDelay");
        else
            transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
        transfer.Transfer(autoRandomSeed, "autoRandomSeed");
        transfer.Align();
        if (version > 1)
            transfer.Transfer(scalingMode, "scalingMode");
        transfer.Transfer(randomSeed, "randomSeed");
    }
};

// A gradient value as version 1 stored it: the two colours packed, one "rgba" word each.
struct StoredGradientV1
{
    GradientNEW maxGradient, minGradient;
    ColorRGBA32 minColor{0, 0, 0, 0}, maxColor{0, 0, 0, 0};
    int16_t minMaxState = 2;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
    }
};

template <class Stored, class Value> void ReadLayoutChecked(Value& value, Stored& stored)
{
    TypeTree tree;
    GenerateLayoutTree(stored, tree);
    const dynamic_array<uint8_t> data = WriteLayout(stored);
    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    BufferedCacheReader& reader =
        transfer.Setup(0, kMemLabelTempAlloc, 0, static_cast<int32_t>(data.size()), tree.Root());
    reader.InitRead(source, 0, data.size());
    ConversionFunction converter = nullptr;
    ASSERT_NE(transfer.BeginField("Base", Stored::GetTypeString(), &converter, true),
              CheckedReadTransfer::kFieldAbsent);
    value.Transfer(transfer);
    transfer.EndField();
    reader.EndRead();
}

// The stored layout read into settings by the checked reader, as the system's node does.
void ReadSettingsChecked(ParticleMainSettings& settings, StoredSettings& stored)
{
    ReadLayoutChecked(settings, stored);
    settings.CheckConsistency();
}

} // namespace

TEST(ParticlePolynomials, SolveCubicFindsRootsAndNeverDividesByZero)
{
    double roots[3];
    ASSERT_EQ(SolveCubic(1, -6, 11, -6, roots), 3);
    EXPECT_TRUE(HasRoot(roots, 3, 1.0) && HasRoot(roots, 3, 2.0) && HasRoot(roots, 3, 3.0));

    EXPECT_EQ(SolveCubic(0, 0, 0, 5, roots), 0);
    ASSERT_EQ(SolveCubic(0, 0, 2, -1, roots), 1); // linear
    EXPECT_DOUBLE_EQ(roots[0], 0.5);
    ASSERT_EQ(SolveCubic(0, 1, 0, -4, roots), 2); // quadratic
    EXPECT_TRUE(HasRoot(roots, 2, 2.0) && HasRoot(roots, 2, -2.0));
    EXPECT_EQ(SolveCubic(0, 1, 0, 4, roots), 0);

    // A triple root: the cube root is 0 and must not be divided by.
    const int count = SolveCubic(1, -3, 3, -1, roots);
    ASSERT_GE(count, 1);
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(roots[i], 1.0, 1e-3) << i;
}

TEST(ParticlePolynomials, WhichCurvesFitWhichForm)
{
    struct Case
    {
        const char* name;
        AnimationCurve curve;
        bool twoSegments;
        bool piecewise;
        int pieces;
    };
    const Case cases[] = {
        {"keys 0.2, 0.5, 1", CurveOf({Key(0.2f, 1), Key(0.5f, 2), Key(1, 0)}), false, true, 3},
        {"10 keys from 0 to 1", EvenKeys(10), false, false, 0},
        {"9 keys from 0 to 1", EvenKeys(9), false, true, 8},
        {"keys 0 and 1", CurveOf({Key(0, 1), Key(1, 3)}), true, true, 1},
        {"no keys", AnimationCurve(), true, true, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TwoSegmentPolynomial::CanBuild(c.curve), c.twoSegments) << c.name;
        EXPECT_EQ(PiecewisePolynomial::CanBuild(c.curve), c.piecewise) << c.name;
        PiecewisePolynomial piecewise;
        EXPECT_EQ(piecewise.Build(c.curve, 1.0f), c.piecewise) << c.name;
        if (c.piecewise) {
            EXPECT_EQ(piecewise.segmentCount, c.pieces) << c.name;
            EXPECT_FLOAT_EQ(piecewise.segmentEnd[piecewise.segmentCount - 1], 1.01f) << c.name;
        }
    }

    // The lead-in of the first case holds the first value up to 0.2.
    PiecewisePolynomial leadIn;
    ASSERT_TRUE(leadIn.Build(cases[0].curve, 2.0f));
    EXPECT_FLOAT_EQ(leadIn.segmentEnd[0], 0.2f);
    EXPECT_FLOAT_EQ(leadIn.Evaluate(0.1f), 2.0f);
    EXPECT_FLOAT_EQ(leadIn.Evaluate(0.5f), 4.0f);
}

TEST(ParticlePolynomials, TwoKeysGiveOneCubicAndThreeKeysSplit)
{
    TwoSegmentPolynomial form;
    ASSERT_TRUE(form.Build(CurveOf({Key(0, 0, 1, 1), Key(1, 1, 1, 1)}), 2.0f));
    EXPECT_EQ(form.split, 1.0f);
    EXPECT_EQ(std::memcmp(form.segments[0], form.segments[1], sizeof(form.segments[0])), 0);
    EXPECT_FLOAT_EQ(form.Evaluate(0.5f), 1.0f);

    // Middle key at 0.3: the first segment up to it, the second just after.
    AnimationCurve three = CurveOf({Key(0, 0), Key(0.3f, 1), Key(1, 0)});
    ASSERT_TRUE(form.Build(three, 1.0f));
    EXPECT_FLOAT_EQ(form.split, 0.3f);
    for (float t : {0.0f, 0.15f, 0.3f, 0.31f, 0.7f, 1.0f})
        EXPECT_NEAR(form.Evaluate(t), three.EvaluateUncached(t), 1e-5f) << t;

    // Four keys do not fit: the form is left as it was.
    const TwoSegmentPolynomial before = form;
    EXPECT_FALSE(form.Build(EvenKeys(4), 1.0f));
    EXPECT_EQ(std::memcmp(&before, &form, sizeof(form)), 0);
}

TEST(ParticlePolynomials, IntegralsOfTheConstantOne)
{
    AnimationCurve one;
    TwoSegmentPolynomial form;
    MakeConstantCurve(one, form, 1.0f);

    TwoSegmentPolynomial integral = form;
    integral.Integrate();
    EXPECT_FLOAT_EQ(integral.EvaluateIntegral(1.0f), 1.0f);
    const FloatRange integralRange = integral.GetIntegralRange();
    EXPECT_FLOAT_EQ(integralRange.min, 0.0f);
    EXPECT_FLOAT_EQ(integralRange.max, 1.0f);

    TwoSegmentPolynomial twice = form;
    twice.DoubleIntegrate();
    EXPECT_FLOAT_EQ(twice.EvaluateDoubleIntegral(1.0f), 0.5f);
    const FloatRange doubleRange = twice.GetDoubleIntegralRange();
    EXPECT_FLOAT_EQ(doubleRange.min, 0.0f);
    EXPECT_NEAR(doubleRange.max, 0.5f, 1e-5f);

    PiecewisePolynomial piecewise;
    ASSERT_TRUE(piecewise.Build(one, 1.0f));
    PiecewisePolynomial piecewiseIntegral = piecewise;
    piecewiseIntegral.Integrate();
    EXPECT_FLOAT_EQ(piecewiseIntegral.EvaluateIntegral(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(piecewiseIntegral.EvaluateIntegral(2.0f), 1.0f); // beyond the last end
    piecewise.DoubleIntegrate();
    EXPECT_FLOAT_EQ(piecewise.EvaluateDoubleIntegral(1.0f), 0.5f);

    MinMaxCurve curve;
    curve.BuildOptimized();
    const FloatRange pair = curve.GetDoubleIntegralRange();
    EXPECT_FLOAT_EQ(pair.min, 0.0f);
    EXPECT_NEAR(pair.max, 0.5f, 1e-5f);
}

TEST(ParticlePolynomials, PiecewiseIntegralsAcrossSegments)
{
    // 0 to 1 linear up to 0.5, then held: the integral is t²/1 up to 0.5, then grows by 1 per unit.
    AnimationCurve curve = CurveOf({Key(0, 0, 0, 2), Key(0.5f, 1, 2, 0)});
    PiecewisePolynomial form;
    ASSERT_TRUE(form.Build(curve, 1.0f));
    ASSERT_EQ(form.segmentCount, 2);
    PiecewisePolynomial integral = form;
    integral.Integrate();
    EXPECT_NEAR(integral.EvaluateIntegral(0.5f), 0.25f, 1e-5f);
    EXPECT_NEAR(integral.EvaluateIntegral(1.0f), 0.75f, 1e-5f);
    PiecewisePolynomial twice = form;
    twice.DoubleIntegrate();
    // ∫∫ = t³/3 up to 0.5 (1/24), then + 0.25·u + u²/2.
    EXPECT_NEAR(twice.EvaluateDoubleIntegral(1.0f), 1.0f / 24.0f + 0.125f + 0.125f, 1e-5f);
}

TEST(MinMaxCurve, ValueRanges)
{
    MinMaxCurve byDefault;
    FloatRange range = byDefault.GetValueRange();
    EXPECT_EQ(range.min, 1.0f);
    EXPECT_EQ(range.max, 1.0f);

    MinMaxCurve between;
    between.minMaxState = kMinMaxRandomBetweenCurves;
    MakeConstantCurve(between.maxCurve, between.maxForm, 3.0f);
    MakeConstantCurve(between.minCurve, between.minForm, -1.0f);
    between.scalar = 2.0f;
    range = between.GetValueRange();
    EXPECT_EQ(range.min, -2.0f);
    EXPECT_EQ(range.max, 6.0f);

    // A negative scalar is applied without swapping.
    between.scalar = -2.0f;
    range = between.GetValueRange();
    EXPECT_EQ(range.min, 2.0f);
    EXPECT_EQ(range.max, -6.0f);

    // 2x³ - 3x² + x rises to about 0.0962 and falls to about -0.0962 inside its segment.
    MinMaxCurve bump;
    bump.minMaxState = kMinMaxCurve;
    bump.maxCurve = CurveOf({Key(0, 0, 1, 1), Key(1, 0, 1, 1)});
    range = bump.GetValueRange();
    EXPECT_NEAR(range.max, 0.0962f, 1e-4f);
    EXPECT_NEAR(range.min, -0.0962f, 1e-4f);

    // Curves without keys (stored empty, or every key non-finite) count as the value 0.
    MinMaxCurve empty;
    empty.minMaxState = kMinMaxCurve;
    empty.scalar = 3.0f;
    empty.maxCurve = AnimationCurve();
    range = empty.GetValueRange();
    EXPECT_EQ(range.min, 0.0f);
    EXPECT_EQ(range.max, 0.0f);
    empty.minMaxState = kMinMaxRandomBetweenCurves;
    MakeConstantCurve(empty.minCurve, empty.minForm, 2.0f);
    range = empty.GetValueRange();
    EXPECT_EQ(range.min, 0.0f);
    EXPECT_EQ(range.max, 6.0f);
}

TEST(MinMaxCurve, EvaluatesEveryState)
{
    struct Case
    {
        int state;
        float r;
        float expected;
    };
    // The default curves (max 1, min 0) at scalar 1.
    const Case defaults[] = {{0, 0.3f, 1.0f}, {1, 0.3f, 1.0f}, {2, 0.3f, 0.3f}, {3, 0.3f, 0.3f}};
    for (bool optimize : {false, true})
        for (const Case& c : defaults) {
            MinMaxCurve curve;
            curve.minMaxState = static_cast<int16_t>(c.state);
            if (optimize)
                curve.BuildOptimized();
            EXPECT_NEAR(curve.Evaluate(0.5f, c.r), c.expected, 1e-6f) << c.state << " optimized " << optimize;
        }

    MinMaxCurve constants;
    constants.minMaxState = kMinMaxRandomBetweenConstants;
    MakeConstantCurve(constants.maxCurve, constants.maxForm, 2.0f);
    constants.scalar = 3.0f;
    constants.BuildOptimized();
    EXPECT_FLOAT_EQ(constants.Evaluate(0.0f, 1.0f), 6.0f);
    EXPECT_FLOAT_EQ(constants.Evaluate(0.0f, 0.0f), 0.0f);

    // A linear ramp with scalar 2 gives 1 at t = 0.5 whatever r.
    MinMaxCurve ramp;
    ramp.minMaxState = kMinMaxCurve;
    MakeLinearRampCurve(ramp.maxCurve, ramp.maxForm);
    ramp.scalar = 2.0f;
    ramp.BuildOptimized();
    EXPECT_TRUE(ramp.isOptimized);
    EXPECT_FLOAT_EQ(ramp.Evaluate(0.5f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(0.5f, 1.0f), 1.0f);

    // Four keys are not optimized; the curve path still gives the curve's values.
    MinMaxCurve fourKeys;
    fourKeys.minMaxState = kMinMaxCurve;
    fourKeys.maxCurve = EvenKeys(4);
    fourKeys.BuildOptimized();
    EXPECT_FALSE(fourKeys.isOptimized);
    EXPECT_FLOAT_EQ(fourKeys.Evaluate(1.0f / 3.0f, 0.5f), 1.0f);

    // Curves without keys give 0 in every curve state.
    for (int state = 1; state <= 3; ++state) {
        MinMaxCurve empty;
        empty.minMaxState = static_cast<int16_t>(state);
        empty.maxCurve = AnimationCurve();
        empty.minCurve = AnimationCurve();
        for (bool optimize : {false, true}) {
            if (optimize)
                empty.BuildOptimized();
            EXPECT_EQ(empty.Evaluate(0.5f, 0.7f), 0.0f) << state << " optimized " << optimize;
        }
    }
}

TEST(MinMaxCurve, BuildOptimizedLeavesTheSecondFormWhenTheFirstCannotBeBuilt)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxRandomBetweenCurves;
    curve.maxCurve = EvenKeys(5);
    MakeConstantCurve(curve.minCurve, curve.minForm, 7.0f);
    TwoSegmentPolynomial marker;
    marker.segments[0][3] = 42.0f;
    marker.split = 0.25f;
    curve.minForm = marker;
    EXPECT_FALSE(MinMaxCurve::BuildOptimized(curve.maxForm, curve.minForm, curve.maxCurve, curve.minCurve,
                                             curve.minMaxState, 1.0f));
    EXPECT_EQ(std::memcmp(&curve.minForm, &marker, sizeof(marker)), 0);
}

TEST(MinMaxCurve, ReadDropsNonFiniteKeysAndOutOfRangeStates)
{
    MinMaxCurve stored;
    stored.minMaxState = 7;
    stored.scalar = 4.0f;
    stored.maxCurve = CurveOf({Key(0, 1), Key(0.5f, std::nanf("")), Key(1, 1)});
    dynamic_array<uint8_t> bytes = WriteLayout(stored);

    MinMaxCurve read;
    ASSERT_TRUE(ReadValue(read, bytes));
    EXPECT_EQ(read.minMaxState, kMinMaxConstant);
    EXPECT_EQ(read.maxCurve.GetKeyCount(), 2);
    EXPECT_TRUE(read.isOptimized);
    EXPECT_FLOAT_EQ(read.Evaluate(0.5f, 0.0f), 4.0f);
    EXPECT_FLOAT_EQ(read.maxForm.Evaluate(0.5f), 4.0f);
}

TEST(MinMaxCurve, SpeedRangeMapping)
{
    SpeedRangeMapping unit = MakeSpeedRangeMapping(0.0f, 1.0f);
    EXPECT_EQ(unit.scale, 1.0f);
    EXPECT_EQ(unit.offset, 0.0f);
    SpeedRangeMapping mapping = MakeSpeedRangeMapping(2.0f, 4.0f);
    EXPECT_EQ(mapping.scale, 0.5f);
    EXPECT_EQ(mapping.offset, -1.0f);
}

TEST(ParticleRandom, SeedingAndPerParticleValues)
{
    XorshiftRandom zero(0);
    EXPECT_EQ(zero.m_State[0], 0u);
    EXPECT_EQ(zero.m_State[1], 1u);
    EXPECT_EQ(zero.m_State[2], 0x6C078966u);
    EXPECT_EQ(zero.m_State[3], 0x714ACB3Fu);

    const float unit = std::bit_cast<float>(0x34000001u);
    for (uint32_t seed : {0u, 1u, 0x96AA4DE3u, 0xFFFFFFFFu}) {
        XorshiftRandom random(seed);
        const uint32_t out = random.Get();
        EXPECT_EQ(GetParticleRandomValue(seed), static_cast<float>(out & 0x7FFFFFu) * unit) << seed;
        EXPECT_EQ(GetParticleRandomByte(seed), (out >> 15) & 0xFFu) << seed;
    }
    // Both ends of [0, 1] occur.
    EXPECT_EQ(XorshiftRandom::WordToFloat(0x7FFFFFu), 1.0f);
    EXPECT_EQ(XorshiftRandom::WordToFloat(0x800000u), 0.0f);

    // The scripts' generator seeds and steps the same way.
    ScriptingRandomState state;
    SeedScriptingRandomState(state, 1234u);
    XorshiftRandom same(1234u);
    EXPECT_EQ(std::memcmp(state.m_Words, same.m_State, sizeof(state.m_Words)), 0);
    EXPECT_EQ(XorshiftRandom::NextWord(state.m_Words), same.Get());
}

TEST(MinMaxGradient, TableLookups)
{
    GradientNEW gradient;
    const GradientNEW::ColorKey colors[] = {{ColorRGBA(1, 0, 0, 1), 0.0f}, {ColorRGBA(0, 0.5f, 1, 1), 1.0f}};
    const GradientNEW::AlphaKey alphas[] = {{1.0f, 0.0f}, {0.2f, 0.6f}, {0.4f, 1.0f}};
    gradient.SetKeys(colors, 2, alphas, 3);
    GradientTable table;
    gradient.BuildOptimized(table);
    ASSERT_EQ(table.count, 3u);
    EXPECT_EQ(EvaluateGradientTable(table, 1.0f), ColorRGBA32::FromUInt32(table.colors[2]));
    EXPECT_EQ(EvaluateGradientTable(table, 5.0f), ColorRGBA32::FromUInt32(table.colors[2]));
    EXPECT_EQ(EvaluateGradientTable(table, 0.0f), ColorRGBA32::FromUInt32(table.colors[0]));
    EXPECT_EQ(EvaluateGradientTable(table, -1.0f), ColorRGBA32::FromUInt32(table.colors[0]));
    // Within a step the table follows the gradient to a unit.
    const ColorRGBA32 direct = gradient.Evaluate(static_cast<uint16_t>(0.3f * 65535.0f + 0.5f));
    const ColorRGBA32 looked = EvaluateGradientTable(table, 0.3f);
    EXPECT_NEAR(looked.r, direct.r, 1);
    EXPECT_NEAR(looked.a, direct.a, 1);

    // All keys at one time: one merged time, white.
    GradientNEW single;
    const GradientNEW::ColorKey same[] = {{ColorRGBA(0, 0, 0, 1), 0.5f}, {ColorRGBA(0, 1, 0, 1), 0.5f}};
    const GradientNEW::AlphaKey sameAlpha[] = {{0.0f, 0.5f}, {0.5f, 0.5f}};
    single.SetKeys(same, 2, sameAlpha, 2);
    single.BuildOptimized(table);
    EXPECT_EQ(table.count, 1u);
    EXPECT_EQ(EvaluateGradientTable(table, 0.5f), ColorRGBA32(255, 255, 255, 255));

    // Random blends round toward minus infinity per channel.
    EXPECT_EQ(BlendColorBytes(ColorRGBA32(255, 0, 10, 0), ColorRGBA32(0, 255, 9, 0), 128), ColorRGBA32(127, 127, 9, 0));
    MinMaxGradient colours;
    colours.minMaxState = 2;
    colours.minColor = ColorRGBA32(0, 0, 0, 0);
    colours.maxColor = ColorRGBA32(200, 100, 50, 255);
    EXPECT_EQ(colours.Evaluate(0.0f, 128), ColorRGBA32(100, 50, 25, 127));
}

TEST(MinMaxGradient, UnsortedStoredKeyTimesBlendWithinTheKeys)
{
    // Key times come from data unchecked; a later key earlier than its neighbour must not
    // push the blend weight past a whole step (it overflowed the channel arithmetic).
    MinMaxGradient colours;
    colours.minMaxState = kMinMaxCurve;
    GradientNEW& g = colours.maxGradient;
    g.m_NumColorKeys = 3;
    g.m_NumAlphaKeys = 3;
    g.keys[0] = ColorRGBA32(0, 0, 0, 0);
    g.keys[1] = ColorRGBA32(255, 255, 255, 255);
    g.keys[2] = ColorRGBA32(10, 20, 30, 40);
    // Times clamp to the first and last key; a key pair running backwards gives its lower key.
    const uint16_t backwards[][3] = {{65535, 0, 0}, {0, 65535, 1}};
    for (const auto& t : backwards) {
        std::memcpy(g.ctime, t, sizeof(t));
        std::memcpy(g.atime, t, sizeof(t));
        for (float at : {0.0f, 0.5f, 1.0f})
            EXPECT_EQ(colours.Evaluate(at, 0), g.keys[0]) << t[0] << " " << t[1] << " at " << at;
    }
    // Clamped into the second pair, the blend stays between its two keys.
    const uint16_t skewed[3] = {60000, 100, 65535};
    std::memcpy(g.ctime, skewed, sizeof(skewed));
    std::memcpy(g.atime, skewed, sizeof(skewed));
    for (float at : {0.0f, 0.95f, 1.0f}) {
        const ColorRGBA32 c = colours.Evaluate(at, 0);
        EXPECT_GE(c.r, 10);
        EXPECT_GE(c.a, 40);
    }
    // A weight past a whole step is all of the second colour.
    EXPECT_EQ(BlendColorBytes(ColorRGBA32(0, 0, 0, 0), ColorRGBA32(255, 128, 1, 7), 16320512u),
              ColorRGBA32(255, 128, 1, 7));
}

TEST(MinMaxGradient, StoresColoursAsFloatsAndReadsTheSameBytes)
{
    MinMaxGradient stored;
    stored.minColor = ColorRGBA32(255, 0, 128, 64);
    stored.minMaxState = 9;
    dynamic_array<uint8_t> bytes = WriteLayout(stored);

    // Find the four floats of minColor after the two gradients.
    GradientNEW gradient;
    const size_t gradientSize = WriteLayout(gradient).size();
    ASSERT_GE(bytes.size(), 2 * gradientSize + 16);
    float written[4];
    std::memcpy(written, bytes.data() + 2 * gradientSize, sizeof(written));
    EXPECT_EQ(written[0], 1.0f);
    EXPECT_EQ(written[1], 0.0f);
    EXPECT_EQ(written[2], 128.0f / 255.0f);
    EXPECT_EQ(written[3], 64.0f / 255.0f);

    MinMaxGradient read;
    read.minColor = ColorRGBA32(1, 2, 3, 4);
    ASSERT_TRUE(ReadValue(read, bytes));
    EXPECT_EQ(read.minColor, ColorRGBA32(255, 0, 128, 64));
    EXPECT_EQ(read.maxColor, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(read.minMaxState, 0); // out of range reads as a colour
}

TEST(ParticleMainSettings, ConsistencyChecks)
{
    struct Case
    {
        const char* name;
        float length, delay, speed;
        bool looping, prewarm;
        float expectedLength, expectedDelay, expectedSpeed;
        bool expectedPrewarm;
    };
    const Case cases[] = {
        {"zero duration", 0.0f, 1.0f, 1.0f, true, false, 0.1f, 1.0f, 1.0f, false},
        {"huge duration", 1e9f, 1.0f, 1.0f, true, false, 100000.0f, 1.0f, 1.0f, false},
        {"negative delay and speed", 5.0f, -2.0f, -3.0f, true, false, 5.0f, 0.0f, 0.0f, false},
        {"prewarm without looping", 5.0f, 2.0f, 1.0f, false, true, 5.0f, 2.0f, 1.0f, false},
        {"prewarm drops the delay", 5.0f, 2.0f, 1.0f, true, true, 5.0f, 0.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        ParticleMainSettings settings;
        settings.lengthInSec = c.length;
        settings.startDelay.minMaxState = kMinMaxRandomBetweenConstants;
        settings.startDelay.scalar = c.delay;
        settings.speed = c.speed;
        settings.looping = c.looping;
        settings.prewarm = c.prewarm;
        settings.CheckConsistency();
        EXPECT_EQ(settings.lengthInSec, c.expectedLength) << c.name;
        EXPECT_EQ(settings.startDelay.scalar, c.expectedDelay) << c.name;
        EXPECT_EQ(settings.speed, c.expectedSpeed) << c.name;
        EXPECT_EQ(settings.prewarm, c.expectedPrewarm) << c.name;
        if (c.expectedPrewarm) {
            EXPECT_EQ(settings.startDelay.minMaxState, kMinMaxConstant) << c.name;
        }
        EXPECT_TRUE(settings.startDelay.isOptimized) << c.name;
    }
}

TEST(ParticleRuntimeState, AdvanceTimeWrapsOrStops)
{
    ParticleMainSettings settings;
    ParticleRuntimeState looping;
    looping.time = 4.9f;
    looping.AdvanceTime(settings, 0.2f);
    EXPECT_NEAR(looping.time, 0.1f, 1e-5f);
    EXPECT_EQ(looping.loopCount, 1);

    settings.looping = false;
    ParticleRuntimeState once;
    once.time = 4.9f;
    once.AdvanceTime(settings, 0.2f);
    EXPECT_EQ(once.time, 5.0f);
    EXPECT_EQ(once.loopCount, 0);

    // A new state reports stopped, not paused, with identity matrices and unit scales.
    EXPECT_TRUE(once.stopped);
    EXPECT_FALSE(once.playing);
    EXPECT_FALSE(once.IsPaused());
    EXPECT_TRUE(once.isProcedural);
    EXPECT_EQ(once.localToWorld.m_Data[0], 1.0f);
    EXPECT_EQ(once.shapeScale.y, 1.0f);
}

TEST(ParticleSystemModule, ModuleSpaceMatrices)
{
    Matrix4x4f localToWorld, worldToLocal;
    localToWorld.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    worldToLocal.SetTranslate(Vector3f(-1.0f, -2.0f, -3.0f));
    localToWorld.m_Data[0] = 2.0f;
    worldToLocal.m_Data[0] = 0.5f;
    struct Case
    {
        bool simulatesInWorld, moduleInWorld, converts;
        float forward00;
    };
    const Case cases[] = {
        {false, false, false, 1.0f}, {true, true, false, 1.0f}, {true, false, true, 2.0f}, {false, true, true, 0.5f}};
    for (const Case& c : cases) {
        Matrix4x4f forward, inverse;
        EXPECT_EQ(
            GetModuleSpaceMatrices(forward, inverse, c.simulatesInWorld, c.moduleInWorld, localToWorld, worldToLocal),
            c.converts);
        EXPECT_EQ(forward.m_Data[0], c.forward00);
        EXPECT_EQ(inverse.m_Data[0], c.converts ? 2.5f - c.forward00 : 1.0f);
        Matrix4x4f single;
        EXPECT_EQ(GetModuleToSimulationMatrix(single, c.simulatesInWorld, c.moduleInWorld, localToWorld, worldToLocal),
                  c.converts);
        EXPECT_EQ(single.m_Data[0], c.forward00);
    }
}

TEST(ParticleMainSettings, OlderStoredVersions)
{
    struct Case
    {
        const char* name;
        int16_t version;
        int32_t seed;
        bool autoSeedStored;
        uint32_t expectedSeed;
        bool expectedAutoSeed;
        int32_t expectedScalingMode;
        float expectedDelay;
    };
    const Case cases[] = {
        {"version 1: plain delay, scaling mode 2", 1, 0, true, 0u, true, kParticleScalingShape, 1.5f},
        {"version 3, seed 1234", 3, 1234, true, 1234u, false, 0, 0.25f},
        {"version 3, seed 0", 3, 0, false, 0u, true, 0, 0.25f},
        {"version 4 keeps both", 4, 0, false, 0u, false, 0, 0.25f},
        {"version 4, negative seed bits", 4, -2, true, 0xFFFFFFFEu, true, 0, 0.25f},
    };
    for (const Case& c : cases) {
        StoredSettings stored;
        stored.version = c.version;
        stored.randomSeed = c.seed;
        stored.autoRandomSeed = c.autoSeedStored;
        stored.startDelay.SetConstant(0.25f);
        ParticleMainSettings settings;
        settings.scalingMode = 1;
        ReadSettingsChecked(settings, stored);
        EXPECT_EQ(settings.randomSeed, c.expectedSeed) << c.name;
        EXPECT_EQ(settings.autoRandomSeed, c.expectedAutoSeed) << c.name;
        EXPECT_EQ(settings.scalingMode, c.expectedScalingMode) << c.name;
        EXPECT_FLOAT_EQ(settings.startDelay.Evaluate(0.0f, 0.5f), c.expectedDelay) << c.name;
        EXPECT_TRUE(settings.startDelay.isOptimized) << c.name;
        EXPECT_EQ(settings.lengthInSec, 2.0f) << c.name;
        EXPECT_EQ(settings.speed, 3.0f) << c.name;
        EXPECT_FALSE(settings.playOnAwake) << c.name;
        EXPECT_FALSE(settings.moveWithTransform) << c.name;
    }
}

TEST(MinMaxGradient, VersionOneColoursArePackedWords)
{
    StoredGradientV1 stored;
    stored.minColor = ColorRGBA32(1, 2, 3, 4);
    stored.maxColor = ColorRGBA32(255, 128, 7, 0);
    MinMaxGradient read;
    ReadLayoutChecked(read, stored);
    EXPECT_EQ(read.minColor, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(read.maxColor, ColorRGBA32(255, 128, 7, 0));
    EXPECT_EQ(read.minMaxState, kMinMaxRandomBetweenCurves);
}
