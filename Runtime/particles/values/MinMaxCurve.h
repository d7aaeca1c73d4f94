// MinMaxCurve: the value of a variable particle-module setting. A constant (state 0), a
// curve over normalized time (1), a random pick between two curves (2) or between two
// constants (3, the first keys' values); every value is multiplied by scalar. The random
// pick takes a value r in [0, 1] that the caller derives from the particle's seed.
//
// The optimized forms hold maxCurve·scalar and minCurve·scalar (maxCurve outside states 2
// and 3) as two-segment cubics; isOptimized says they match the current curves, state and
// scalar. Whoever changes one of those calls BuildOptimized; every read does.
//
// Other names: SplitCubicCurve forms = maxForm/minForm, splitFormsValid = isOptimized,
// BuildSplitCubicForms = BuildOptimized, BuildPiecewiseForms = BuildPiecewise,
// CanUsePiecewiseForms = CanBuildPiecewise, FindMinMax = GetValueRange,
// FindMinMaxIntegrated = GetIntegralRange.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/AnimationCurve.h"
#include "Runtime/particles/values/ParticlePolynomials.h"
#include "Runtime/particles/values/ParticleTransfer.h"

enum MinMaxState
{
    kMinMaxConstant = 0,
    kMinMaxCurve = 1,
    kMinMaxRandomBetweenCurves = 2,
    kMinMaxRandomBetweenConstants = 3,
};

struct MinMaxCurve
{
    TwoSegmentPolynomial maxForm;
    TwoSegmentPolynomial minForm;
    float scalar;
    int16_t minMaxState;
    bool isOptimized;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

    // scalar 1, state 0, maxCurve the constant 1 and minCurve the constant 0 (their forms
    // built at scale 1), isOptimized false.
    MinMaxCurve();

    // Builds maxForm from maxCurve and minForm from minCurve (states 2 and 3) or maxCurve,
    // each times scale. False, minForm untouched, when maxForm cannot be built; otherwise
    // whether minForm could be. Non-finite keys are dropped from the curves first.
    static bool BuildOptimized(TwoSegmentPolynomial& maxForm, TwoSegmentPolynomial& minForm, AnimationCurve& maxCurve,
                               AnimationCurve& minCurve, int state, float scale);
    // The same over this curve's members with scalar, result stored in isOptimized.
    void BuildOptimized();

    // State 0 with the value as scalar, forms rebuilt.
    void SetConstant(float value)
    {
        minMaxState = kMinMaxConstant;
        scalar = value;
        BuildOptimized();
    }

    // The value at normalized time t for the random value r. A curve without keys gives 0.
    // Reads only (no evaluation cache is written), so jobs may evaluate it concurrently.
    float Evaluate(float t, float r) const;

    bool UsesMinCurve() const
    {
        return minMaxState == kMinMaxRandomBetweenCurves || minMaxState == kMinMaxRandomBetweenConstants;
    }

    // The smallest and largest value the curve can produce (key ranges times scalar; a
    // negative scalar is applied without swapping). A curve without keys counts as the
    // value 0, so the range is always finite for finite keys.
    FloatRange GetValueRange() const;
    // Range of the integral, and of the double integral, over (0, 1] (through copies of the
    // optimized forms when valid, else piecewise forms built from the curves).
    FloatRange GetIntegralRange() const;
    FloatRange GetDoubleIntegralRange() const;

    // The piecewise pair (first from maxCurve, second from minCurve in states 2 and 3, else
    // from maxCurve) times scale; CanBuildPiecewise is true when every curve used fits.
    static void BuildPiecewise(PiecewisePolynomial& first, PiecewisePolynomial& second, const AnimationCurve& maxCurve,
                               const AnimationCurve& minCurve, int state, float scale);
    static bool CanBuildPiecewise(const AnimationCurve& maxCurve, const AnimationCurve& minCurve, int state);
    bool CanBuildPiecewise() const { return CanBuildPiecewise(maxCurve, minCurve, minMaxState); }
    void BuildPiecewise(PiecewisePolynomial& first, PiecewisePolynomial& second) const
    {
        BuildPiecewise(first, second, maxCurve, minCurve, minMaxState, scalar);
    }

    // Stored as "scalar", "maxCurve", "minCurve", "minMaxState" (then aligned). After a read
    // a state outside 0..3 becomes 0 (a constant) and the forms are rebuilt.
    static const char* GetTypeString() { return "MinMaxCurve"; }
    VORLA_DECLARE_PARTICLE_TRANSFER

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};

// Pair ranges: the smaller minimum and the larger maximum.
FloatRange CombineRanges(const FloatRange& a, const FloatRange& b);

// For a speed range (x, y): scale = 1 / (y - x), offset = -x · scale, so that
// speed · scale + offset maps x to 0 and y to 1.
struct SpeedRangeMapping
{
    float scale;
    float offset;
};
SpeedRangeMapping MakeSpeedRangeMapping(float rangeMin, float rangeMax);
