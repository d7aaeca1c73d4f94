// Polynomial forms of particle curves. A curve over normalized time [0, 1] that is simple
// enough is also kept as plain cubics, evaluated without a key search and, for the
// closed-form simulation and the bounds, integrated once or twice in closed form.
//
// A segment holds c0..c3 with the value c3 + x·(c2 + x·(c1 + x·c0)) at local time x (the
// order of AnimationCurve's segment coefficients).
//
// Other names of the same types and operations, as used around the particle core:
//   SplitCubicCurve = TwoSegmentPolynomial, PiecewiseCubicCurve = PiecewisePolynomial,
//   Fits = CanBuild, IntegralRange = GetIntegralRange, DoubleIntegralRange = GetDoubleIntegralRange.
#pragma once

#include <cstdint>

template <class T> class AnimationCurveTpl;
typedef AnimationCurveTpl<float> AnimationCurve;

// (min, max) of the values seen; Include widens it.
struct FloatRange
{
    float min;
    float max;
    void Include(float value)
    {
        min = value < min ? value : min;
        max = value > max ? value : max;
    }
};
inline void AccumulateRange(FloatRange& range, float value)
{
    range.Include(value);
}

// Two cubics joined at split: segment 0 for t <= split (x = t), segment 1 after it
// (x = t - split). Exact on [0, 1] for curves of up to three keys spanning [0, 1].
struct TwoSegmentPolynomial
{
    float segments[2][4];
    float split;
    // After DoubleIntegrate: the single integral of segment 0 from 0 to split.
    float integralAtSplit;

    TwoSegmentPolynomial();

    // At most 3 keys; 2 or 3 keys must start within 1e-4 of 0 and end within 1e-4 of 1.
    static bool CanBuild(const AnimationCurve& curve);
    // False (form unchanged) when the curve does not fit; otherwise the curve times scale.
    bool Build(const AnimationCurve& curve, float scale);

    float Evaluate(float t) const;

    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;
    // Of an integrated form: exact extrema on [0, 1] from the roots of its derivative.
    FloatRange GetIntegralRange() const;
    // Of a double-integrated form: 20 samples at 0.05, 0.10, ... and the value 0 at t = 0.
    FloatRange GetDoubleIntegralRange() const;
};
typedef TwoSegmentPolynomial SplitCubicCurve;

// Up to eight cubics with their integral prefixes. Segment i covers (end(i - 1), end(i)]
// with end(-1) = 0; the last used end is 1.01 so that t = 1 always finds a segment.
struct PiecewisePolynomial
{
    static const int kMaxSegments = 8;

    float segments[kMaxSegments][4];
    float integralAtStart[kMaxSegments];
    float doubleIntegralAtStart[kMaxSegments];
    float segmentEnd[kMaxSegments];
    int32_t segmentCount;

    PiecewisePolynomial();

    // Key pairs plus a lead-in (first key after 0) and a tail (last key before 1): at most 8.
    static bool CanBuild(const AnimationCurve& curve);
    // False (form unchanged) when the curve does not fit.
    bool Build(const AnimationCurve& curve, float scale);

    float Evaluate(float t) const;

    void Integrate();
    void DoubleIntegrate();
    // Both give 1 beyond the last end.
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;
    FloatRange GetIntegralRange() const;
    FloatRange GetDoubleIntegralRange() const;

private:
    int FindSegment(float t) const;
    float SegmentStart(int i) const { return i == 0 ? 0.0f : segmentEnd[i - 1]; }
    void ComputeIntegralPrefixes();
};
typedef PiecewisePolynomial PiecewiseCubicCurve;

// Real roots of a·x³ + b·x² + c·x + d in double precision: 0 to 3 of them in roots. A
// leading coefficient below 1e-4 drops to the quadratic, then the linear case; nothing is
// ever divided by zero.
int SolveCubic(double a, double b, double c, double d, double roots[3]);

// Widens range by the values a curve takes between its first and last key: the first
// key's value, each segment's interior extrema and its end value. No keys: unchanged.
void GetCurveValueRange(FloatRange& range, const AnimationCurve& curve);

// The default curves: two keys at times 0 and 1 (value v and zero slopes; or the ramp 0 to
// 1 with slope 1), non-finite keys dropped, caches invalidated, the form built at scale 1.
void MakeConstantCurve(AnimationCurve& curve, TwoSegmentPolynomial& form, float value);
void MakeLinearRampCurve(AnimationCurve& curve, TwoSegmentPolynomial& form);
