// What the per-particle loops of the modules share: the evaluation form of a curve chosen
// once per call (so the loops carry no per-state branches), the per-particle random draws,
// the speed-to-curve-time mapping, the integrated curve pairs of the closed-form steps and
// the colour modulation. Included by module sources only.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/particles/values/MinMaxCurve.h"
#include "Runtime/particles/values/MinMaxGradient.h"
#include "Runtime/particles/values/ParticleRandom.h"

class ParticleArrays;
class Matrix4x4f;

enum CurveForm
{
    kCurveFormConstant = 0, // scalar
    kCurveFormKeys = 1,     // maxCurve·scalar (state 2: blended with minCurve·scalar by r)
    kCurveFormMax = 2,      // maxForm
    kCurveFormBlend = 3,    // (1 - r)·minForm + r·maxForm
};

// The form of one curve: state 0 the constant; not optimized the keys; optimized states 2
// and 3 the blend of the forms; any other optimized state maxForm.
inline CurveForm ChooseCurveForm(const MinMaxCurve& curve)
{
    if (curve.minMaxState == kMinMaxConstant)
        return kCurveFormConstant;
    if (!curve.isOptimized)
        return kCurveFormKeys;
    return curve.UsesMinCurve() ? kCurveFormBlend : kCurveFormMax;
}

// One form for three axis curves together: all constant; all optimized (the blend only
// when all three pick randomly); otherwise the keys of every axis.
CurveForm ChooseAxesForm(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z);

// The first n draws of a particle's generator for a module offset, as values in [0, 1].
template <int N> struct ParticleDraws
{
    float r[N];
    ParticleDraws(uint32_t seed, uint32_t offset)
    {
        XorshiftRandom random(seed + offset);
        for (int k = 0; k < N; ++k)
            r[k] = random.GetFloat();
    }
};

// One curve in one form at time t for the random value r.
template <int Form> inline float EvaluateCurveForm(const MinMaxCurve& curve, float t, float r)
{
    if constexpr (Form == kCurveFormConstant) {
        return curve.scalar;
    } else if constexpr (Form == kCurveFormMax) {
        return curve.maxForm.Evaluate(t);
    } else if constexpr (Form == kCurveFormBlend) {
        return (1.0f - r) * curve.minForm.Evaluate(t) + r * curve.maxForm.Evaluate(t);
    } else {
        float v = curve.maxCurve.EvaluateUncached(t) * curve.scalar;
        if (curve.minMaxState == kMinMaxRandomBetweenCurves)
            v = r * v + (1.0f - r) * curve.minCurve.EvaluateUncached(t) * curve.scalar;
        return v;
    }
}

// One curve in one form at time t with the particle's first draw for the offset, drawn only
// where the form picks randomly.
template <int Form> inline float EvaluateCurveFormFor(const MinMaxCurve& curve, float t, uint32_t seed, uint32_t offset)
{
    if constexpr (Form == kCurveFormConstant || Form == kCurveFormMax)
        return EvaluateCurveForm<Form>(curve, t, 0.0f);
    else
        return EvaluateCurveForm<Form>(curve, t, ParticleDraws<1>(seed, offset).r[0]);
}

// The three axis curves in one form at time t; the particle's three draws for the offset
// only where the form picks randomly.
template <int Form>
inline Vector3f EvaluateAxesForm(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, float t,
                                 uint32_t seed, uint32_t offset)
{
    if constexpr (Form == kCurveFormConstant || Form == kCurveFormMax) {
        return Vector3f(EvaluateCurveForm<Form>(x, t, 0.0f), EvaluateCurveForm<Form>(y, t, 0.0f),
                        EvaluateCurveForm<Form>(z, t, 0.0f));
    } else {
        const ParticleDraws<3> r(seed, offset);
        return Vector3f(EvaluateCurveForm<Form>(x, t, r.r[0]), EvaluateCurveForm<Form>(y, t, r.r[1]),
                        EvaluateCurveForm<Form>(z, t, r.r[2]));
    }
}

// Calls body(std::integral_constant<int, form>) so that the loop inside is compiled once
// per form.
template <class Body> inline void WithCurveForm(CurveForm form, Body&& body)
{
    switch (form) {
    case kCurveFormConstant:
        body(std::integral_constant<int, kCurveFormConstant>());
        break;
    case kCurveFormKeys:
        body(std::integral_constant<int, kCurveFormKeys>());
        break;
    case kCurveFormMax:
        body(std::integral_constant<int, kCurveFormMax>());
        break;
    default:
        body(std::integral_constant<int, kCurveFormBlend>());
        break;
    }
}

// Curve time of a speed in a range: (speed - x) / (y - x) clamped to [0, 1]. A range whose
// ends are equal (an animated write skips the load correction) is a step: 0 at or below x,
// 1 above, never NaN.
struct SpeedCurveTime
{
    float scale;
    float offset;
    float threshold;
    bool step;

    SpeedCurveTime(float rangeMin, float rangeMax);
    float operator()(float speed) const
    {
        if (step)
            return speed > threshold ? 1.0f : 0.0f;
        const float t = speed * scale + offset;
        return t > 1.0f ? 1.0f : (t > 0.0f ? t : 0.0f);
    }
};

// |velocity + animatedVelocity| of particle i.
float ParticleSpeed(const ParticleArrays& p, uint64_t i);

// A curve's pair integrated once (or twice) for the closed-form steps: copies of the
// optimized forms when asked to use them, else the piecewise pair built from the keys.
struct IntegratedCurvePair
{
    bool piecewise = false;
    TwoSegmentPolynomial maxTwo, minTwo;
    PiecewisePolynomial maxPiece, minPiece;

    void Build(const MinMaxCurve& curve, bool useOptimized, bool twice);
    // (1 - r)·min + r·max of the integral (or the double integral) from 0 to t.
    float Integral(float t, float r) const;
    float DoubleIntegral(float t, float r) const;
};

// The closed-form displacement box of a module: the per-axis ranges times scale and, for a
// world-space module, brought into the system's space by the matrix without its
// translation (through the eight corners).
void MakeDisplacementBox(Vector3f& minimum, Vector3f& maximum, const FloatRange (&ranges)[3], float scale,
                         bool inWorldSpace, const Matrix4x4f& worldToLocal);

// A stored speed range keeps its start below its end: x = min(x, y - 0.001).
inline void KeepSpeedRangeStartBelowEnd(float& start, float end)
{
    const float highest = end - 0.001f;
    start = start < highest ? start : highest;
}

// Per channel (colour · (g + 1)) >> 8: g = 255 keeps the colour, 0 gives 0.
inline ColorRGBA32 ModulateColor(ColorRGBA32 c, ColorRGBA32 g)
{
    auto channel = [](uint32_t a, uint32_t b) { return static_cast<uint8_t>((a * (b + 1u)) >> 8); };
    return ColorRGBA32(channel(c.r, g.r), channel(c.g, g.g), channel(c.b, g.b), channel(c.a, g.a));
}

// Multiplies colors[0, n) by the gradient at time(i) with each particle's random byte for
// the offset (shared by both colour modules): the tables are built once, and the loop is
// chosen once by the gradient's state.
template <class Time>
void ModulateColorsByGradient(const MinMaxGradient& gradient, const uint32_t* seeds, ColorRGBA32* colors, uint64_t n,
                              uint32_t offset, const Time& time)
{
    GradientTable maxTable, minTable;
    gradient.BuildTables(maxTable, minTable);
    switch (gradient.minMaxState) {
    case kMinMaxRandomBetweenConstants:
        for (uint64_t i = 0; i < n; ++i)
            colors[i] =
                ModulateColor(colors[i], EvaluateGradientTableBlend(minTable, maxTable,
                                                                    GetParticleRandomByte(seeds[i] + offset), time(i)));
        break;
    case kMinMaxCurve:
        for (uint64_t i = 0; i < n; ++i)
            colors[i] = ModulateColor(colors[i], EvaluateGradientTable(maxTable, time(i)));
        break;
    case kMinMaxConstant:
        for (uint64_t i = 0; i < n; ++i)
            colors[i] = ModulateColor(colors[i], gradient.maxColor);
        break;
    case kMinMaxRandomBetweenCurves:
        for (uint64_t i = 0; i < n; ++i)
            colors[i] = ModulateColor(colors[i], BlendColorBytes(gradient.minColor, gradient.maxColor,
                                                                 GetParticleRandomByte(seeds[i] + offset)));
        break;
    default:
        for (uint64_t i = 0; i < n; ++i)
            colors[i] = ModulateColor(colors[i],
                                      gradient.EvaluateTwoGradients(GetParticleRandomByte(seeds[i] + offset), time(i)));
        break;
    }
}

// Multiplies the size buffers of n particles by a size curve set (shared by both size
// modules): axis a uses curves[a] with separate axes, else curves[0]; one form per axis;
// negative values give 0 (the particle is drawn with size 0).
template <class Time>
void ScaleSizesByCurves(const MinMaxCurve* const (&curves)[3], bool separateAxes, float* const (&sizes)[3], int axes,
                        const uint32_t* seeds, uint64_t n, uint32_t offset, const Time& time)
{
    for (int axis = 0; axis < axes; ++axis) {
        const MinMaxCurve& c = *curves[separateAxes ? axis : 0];
        float* out = sizes[axis];
        WithCurveForm(ChooseCurveForm(c), [&](auto form) {
            constexpr int kForm = decltype(form)::value;
            if constexpr (kForm == kCurveFormConstant) {
                const float factor = c.scalar > 0.0f ? c.scalar : 0.0f;
                for (uint64_t i = 0; i < n; ++i)
                    out[i] *= factor;
            } else {
                for (uint64_t i = 0; i < n; ++i) {
                    const float v = EvaluateCurveFormFor<kForm>(c, time(i), seeds[i], offset);
                    out[i] *= v > 0.0f ? v : 0.0f;
                }
            }
        });
    }
}

// Meta flags of the stored speed ranges (a Vector2f node written as one flow-style pair).
constexpr int32_t kSpeedRangeMetaFlags = 0x200000;

// NaN becomes low.
inline float ClampFloat(float value, float low, float high)
{
    return !(value >= low) ? low : (value > high ? high : value);
}
