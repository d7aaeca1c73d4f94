#include "Runtime/particles/values/MinMaxCurve.h"

#include <limits>

#include "Runtime/serialization/transfer/ObjectTransfer.h"

namespace {

float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

bool IsStoredState(int state)
{
    return state >= kMinMaxConstant && state <= kMinMaxRandomBetweenConstants;
}

bool UsesMinCurveIn(int state)
{
    return state == kMinMaxRandomBetweenCurves || state == kMinMaxRandomBetweenConstants;
}

} // namespace

MinMaxCurve::MinMaxCurve()
    : scalar(1.0f), minMaxState(kMinMaxConstant), isOptimized(false), maxCurve(kMemLabelDynamicArray),
      minCurve(kMemLabelDynamicArray)
{
    MakeConstantCurve(maxCurve, maxForm, 1.0f);
    MakeConstantCurve(minCurve, minForm, 0.0f);
}

bool MinMaxCurve::BuildOptimized(TwoSegmentPolynomial& maxForm, TwoSegmentPolynomial& minForm, AnimationCurve& maxCurve,
                                 AnimationCurve& minCurve, int state, float scale)
{
    maxCurve.DropNonFiniteKeys();
    minCurve.DropNonFiniteKeys();
    if (!maxForm.Build(maxCurve, scale))
        return false;
    return minForm.Build(UsesMinCurveIn(state) ? minCurve : maxCurve, scale);
}

void MinMaxCurve::BuildOptimized()
{
    isOptimized = BuildOptimized(maxForm, minForm, maxCurve, minCurve, minMaxState, scalar);
}

float MinMaxCurve::Evaluate(float t, float r) const
{
    if (minMaxState == kMinMaxRandomBetweenConstants)
        return (1.0f - r) * FirstKeyValue(minCurve) * scalar + r * FirstKeyValue(maxCurve) * scalar;
    if (minMaxState == kMinMaxConstant)
        return scalar;
    if (isOptimized)
        return (1.0f - r) * minForm.Evaluate(t) + r * maxForm.Evaluate(t);
    float v = maxCurve.EvaluateUncached(t) * scalar;
    if (minMaxState == kMinMaxRandomBetweenCurves)
        v = r * v + (1.0f - r) * minCurve.EvaluateUncached(t) * scalar;
    return v;
}

FloatRange MinMaxCurve::GetValueRange() const
{
    FloatRange range = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    // A curve without keys evaluates to 0, so it contributes 0 (and the range stays finite
    // for the capacity, prewarm and bounds estimates that read it).
    auto widen = [&range](const AnimationCurve& curve) {
        if (curve.GetKeyCount() == 0)
            range.Include(0.0f);
        else
            GetCurveValueRange(range, curve);
    };
    widen(maxCurve);
    if (UsesMinCurve())
        widen(minCurve);
    range.min *= scalar;
    range.max *= scalar;
    return range;
}

FloatRange MinMaxCurve::GetIntegralRange() const
{
    if (isOptimized) {
        TwoSegmentPolynomial first = maxForm, second = minForm;
        first.Integrate();
        second.Integrate();
        return CombineRanges(first.GetIntegralRange(), second.GetIntegralRange());
    }
    PiecewisePolynomial first, second;
    BuildPiecewise(first, second);
    first.Integrate();
    second.Integrate();
    return CombineRanges(first.GetIntegralRange(), second.GetIntegralRange());
}

FloatRange MinMaxCurve::GetDoubleIntegralRange() const
{
    if (isOptimized) {
        TwoSegmentPolynomial first = maxForm, second = minForm;
        first.DoubleIntegrate();
        second.DoubleIntegrate();
        return CombineRanges(first.GetDoubleIntegralRange(), second.GetDoubleIntegralRange());
    }
    PiecewisePolynomial first, second;
    BuildPiecewise(first, second);
    first.DoubleIntegrate();
    second.DoubleIntegrate();
    return CombineRanges(first.GetDoubleIntegralRange(), second.GetDoubleIntegralRange());
}

void MinMaxCurve::BuildPiecewise(PiecewisePolynomial& first, PiecewisePolynomial& second,
                                 const AnimationCurve& maxCurve, const AnimationCurve& minCurve, int state, float scale)
{
    first.Build(maxCurve, scale);
    second.Build(UsesMinCurveIn(state) ? minCurve : maxCurve, scale);
}

bool MinMaxCurve::CanBuildPiecewise(const AnimationCurve& maxCurve, const AnimationCurve& minCurve, int state)
{
    if (!PiecewisePolynomial::CanBuild(maxCurve))
        return false;
    return !UsesMinCurveIn(state) || PiecewisePolynomial::CanBuild(minCurve);
}

template <class TransferFunction> void MinMaxCurve::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // no object references
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(maxCurve, "maxCurve");
    transfer.Transfer(minCurve, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if constexpr (TransferFunction::IsReading()) {
        if (!IsStoredState(minMaxState))
            minMaxState = kMinMaxConstant;
        BuildOptimized();
    }
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(MinMaxCurve)

FloatRange CombineRanges(const FloatRange& a, const FloatRange& b)
{
    FloatRange range = a;
    range.Include(b.min);
    range.Include(b.max);
    return range;
}

SpeedRangeMapping MakeSpeedRangeMapping(float rangeMin, float rangeMax)
{
    SpeedRangeMapping mapping;
    mapping.scale = 1.0f / (rangeMax - rangeMin);
    mapping.offset = -rangeMin * mapping.scale;
    return mapping;
}
