#include "Runtime/particles/values/ParticlePolynomials.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/foundation/math/AnimationCurve.h"

namespace {

const float kKeyTimeTolerance = 0.0001f;

float Cubic(const float* c, float x)
{
    return c[3] + x * (c[2] + x * (c[1] + x * c[0]));
}

void ScaleSegment(float* c, float scale)
{
    for (int k = 0; k < 4; ++k)
        c[k] *= scale;
}

void SetConstant(float* c, float value)
{
    c[0] = c[1] = c[2] = 0.0f;
    c[3] = value;
}

// The integral of a raw segment from its start over length L.
float SegmentIntegral(const float* c, float length)
{
    return length * (c[3] + length * (c[2] / 2.0f + length * (c[1] / 3.0f + length * c[0] / 4.0f)));
}

void IntegrateCoefficients(float* c)
{
    c[0] /= 4.0f;
    c[1] /= 3.0f;
    c[2] /= 2.0f;
}

void DoubleIntegrateCoefficients(float* c)
{
    c[0] /= 20.0f;
    c[1] /= 12.0f;
    c[2] /= 6.0f;
    c[3] /= 2.0f;
}

// Extrema of an integrated segment on [start, end): the roots of its derivative (the cubic
// before integration, recovered from the integrated coefficients).
template <class Form>
void IncludeIntegralExtrema(const Form& form, const float* c, float start, float end, FloatRange& range)
{
    double roots[3];
    const int count = SolveCubic(4.0 * c[0], 3.0 * c[1], 2.0 * c[2], c[3], roots);
    for (int i = 0; i < count; ++i) {
        const float t = start + static_cast<float>(roots[i]);
        if (start <= t && t < end)
            range.Include(form.EvaluateIntegral(t));
    }
    range.Include(form.EvaluateIntegral(end));
}

template <class Form> FloatRange SampleDoubleIntegral(const Form& form)
{
    FloatRange range = {0.0f, 0.0f};
    float t = 0.0f;
    for (int i = 0; i < 20; ++i) {
        t += 0.05f;
        range.Include(form.EvaluateDoubleIntegral(t));
    }
    return range;
}

} // namespace

TwoSegmentPolynomial::TwoSegmentPolynomial()
{
    std::memset(segments, 0, sizeof(segments));
    split = 1.0f;
    integralAtSplit = 0.0f;
}

bool TwoSegmentPolynomial::CanBuild(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    if (n >= 2)
        return std::fabs(curve.GetKey(0).time) <= kKeyTimeTolerance &&
               std::fabs(curve.GetKey(n - 1).time - 1.0f) <= kKeyTimeTolerance;
    return true;
}

bool TwoSegmentPolynomial::Build(const AnimationCurve& curve, float scale)
{
    if (!CanBuild(curve))
        return false;
    *this = TwoSegmentPolynomial();
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1) {
        segments[0][3] = segments[1][3] = curve.GetKey(0).value * scale;
        return true;
    }
    curve.GetSegmentCoefficients(0, 1, segments[0]);
    if (n == 3) {
        curve.GetSegmentCoefficients(1, 2, segments[1]);
        split = curve.GetKey(1).time;
    } else {
        std::memcpy(segments[1], segments[0], sizeof(segments[0]));
    }
    ScaleSegment(segments[0], scale);
    ScaleSegment(segments[1], scale);
    return true;
}

float TwoSegmentPolynomial::Evaluate(float t) const
{
    return t <= split ? Cubic(segments[0], t) : Cubic(segments[1], t - split);
}

void TwoSegmentPolynomial::Integrate()
{
    IntegrateCoefficients(segments[0]);
    IntegrateCoefficients(segments[1]);
}

void TwoSegmentPolynomial::DoubleIntegrate()
{
    integralAtSplit = SegmentIntegral(segments[0], split);
    DoubleIntegrateCoefficients(segments[0]);
    DoubleIntegrateCoefficients(segments[1]);
}

float TwoSegmentPolynomial::EvaluateIntegral(float t) const
{
    const float tc = t < split ? t : split;
    const float u = t - split > 0.0f ? t - split : 0.0f;
    return tc * Cubic(segments[0], tc) + u * Cubic(segments[1], u);
}

float TwoSegmentPolynomial::EvaluateDoubleIntegral(float t) const
{
    const float tc = t < split ? t : split;
    const float u = t - split > 0.0f ? t - split : 0.0f;
    return u * integralAtSplit + tc * tc * Cubic(segments[0], tc) + u * u * Cubic(segments[1], u);
}

FloatRange TwoSegmentPolynomial::GetIntegralRange() const
{
    FloatRange range = {0.0f, 0.0f};
    IncludeIntegralExtrema(*this, segments[0], 0.0f, split, range);
    IncludeIntegralExtrema(*this, segments[1], split, 1.0f, range);
    return range;
}

FloatRange TwoSegmentPolynomial::GetDoubleIntegralRange() const
{
    return SampleDoubleIntegral(*this);
}

PiecewisePolynomial::PiecewisePolynomial()
{
    std::memset(segments, 0, sizeof(segments));
    std::memset(integralAtStart, 0, sizeof(integralAtStart));
    std::memset(doubleIntegralAtStart, 0, sizeof(doubleIntegralAtStart));
    std::memset(segmentEnd, 0, sizeof(segmentEnd));
    segmentEnd[0] = 1.01f;
    segmentCount = 1;
}

bool PiecewisePolynomial::CanBuild(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    const int count = (n - 1) + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0);
    return count <= kMaxSegments;
}

bool PiecewisePolynomial::Build(const AnimationCurve& curve, float scale)
{
    if (!CanBuild(curve))
        return false;
    *this = PiecewisePolynomial();
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1) {
        segments[0][3] = curve.GetKey(0).value * scale;
        return true;
    }
    int count = 0;
    if (curve.GetKey(0).time != 0.0f) {
        SetConstant(segments[count], curve.GetKey(0).value);
        segmentEnd[count++] = curve.GetKey(0).time;
    }
    for (int i = 0; i + 1 < n; ++i) {
        curve.GetSegmentCoefficients(i, i + 1, segments[count]);
        segmentEnd[count++] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(n - 1).time != 1.0f) {
        SetConstant(segments[count], curve.GetKey(n - 1).value);
        segmentEnd[count++] = 1.0f;
    }
    segmentEnd[count - 1] = 1.01f;
    segmentCount = count;
    for (int i = 0; i < count; ++i)
        ScaleSegment(segments[i], scale);
    return true;
}

int PiecewisePolynomial::FindSegment(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (t <= segmentEnd[i])
            return i;
    return -1;
}

float PiecewisePolynomial::Evaluate(float t) const
{
    int i = FindSegment(t);
    if (i < 0)
        i = segmentCount - 1;
    return Cubic(segments[i], t - SegmentStart(i));
}

void PiecewisePolynomial::ComputeIntegralPrefixes()
{
    integralAtStart[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
        integralAtStart[i] =
            integralAtStart[i - 1] + SegmentIntegral(segments[i - 1], segmentEnd[i - 1] - SegmentStart(i - 1));
}

void PiecewisePolynomial::Integrate()
{
    ComputeIntegralPrefixes();
    for (int i = 0; i < segmentCount; ++i)
        IntegrateCoefficients(segments[i]);
}

void PiecewisePolynomial::DoubleIntegrate()
{
    ComputeIntegralPrefixes();
    for (int i = 0; i < segmentCount; ++i)
        DoubleIntegrateCoefficients(segments[i]);
    doubleIntegralAtStart[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i) {
        const float length = std::fmax(segmentEnd[i - 1] - SegmentStart(i - 1), 0.0f);
        doubleIntegralAtStart[i] = doubleIntegralAtStart[i - 1] + length * integralAtStart[i - 1] +
                                   length * length * Cubic(segments[i - 1], length);
    }
}

float PiecewisePolynomial::EvaluateIntegral(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float u = t - SegmentStart(i);
    return integralAtStart[i] + u * Cubic(segments[i], u);
}

float PiecewisePolynomial::EvaluateDoubleIntegral(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float u = t - SegmentStart(i);
    return doubleIntegralAtStart[i] + u * integralAtStart[i] + u * u * Cubic(segments[i], u);
}

FloatRange PiecewisePolynomial::GetIntegralRange() const
{
    FloatRange range = {0.0f, 0.0f};
    for (int i = 0; i < segmentCount; ++i)
        IncludeIntegralExtrema(*this, segments[i], SegmentStart(i), segmentEnd[i], range);
    return range;
}

FloatRange PiecewisePolynomial::GetDoubleIntegralRange() const
{
    return SampleDoubleIntegral(*this);
}

int SolveCubic(double a, double b, double c, double d, double roots[3])
{
    if (std::fabs(a) < static_cast<double>(0.0001f)) {
        if (std::fabs(b) < 1e-5) {
            if (std::fabs(c) <= 1e-5)
                return 0;
            roots[0] = -d / c;
            return 1;
        }
        const double disc = c * c - 4.0 * b * d;
        if (disc < 0.0)
            return 0;
        const double s = std::sqrt(disc);
        roots[0] = (s - c) / (2.0 * b);
        roots[1] = (-s - c) / (2.0 * b);
        return 2;
    }

    // Cardano on the depressed cubic (x = y - f).
    const double f = b / (3.0 * a);
    const double g = c / (3.0 * a) - f * f;
    const double h = g * g * g;
    const double q = d / (2.0 * a) + f * f * f - c * f / (2.0 * a);
    const double delta = h + q * q;
    double x0;
    if (delta >= 0.0) {
        const double s = std::sqrt(delta) - q;
        const double l = s < 0.0 ? -std::pow(-s, 1.0 / 3.0) : std::pow(s, 1.0 / 3.0);
        // l = 0 only when g = 0 as well (a triple root): the g / l term is 0 then.
        x0 = l != 0.0 ? l - f - g / l : -f;
    } else {
        const double hr = std::sqrt(-h);
        double cosine = -q / hr;
        cosine = cosine < -1.0 ? -1.0 : (cosine > 1.0 ? 1.0 : cosine);
        const double theta = std::acos(cosine);
        const double m = std::pow(hr, 1.0 / 3.0);
        x0 = (m - g / m) * std::cos(theta / 3.0) - f;
    }
    roots[0] = x0;

    // Deflate to a·x² + r·x + t in single precision.
    const float fa = static_cast<float>(a);
    const float fx = static_cast<float>(x0);
    const float r = fx * fa + static_cast<float>(b);
    const float t = fx * static_cast<float>(b) + static_cast<float>(c) + fx * (fx * fa);
    const float disc = r * r - 4.0f * fa * t;
    if (disc < 0.0f)
        return 1;
    const float s = std::sqrt(disc);
    roots[1] = (s - r) / (2.0f * fa);
    roots[2] = (-s - r) / (2.0f * fa);
    return 3;
}

void GetCurveValueRange(FloatRange& range, const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    range.Include(curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i) {
        float c[4];
        curve.GetSegmentCoefficients(i, i + 1, c);
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        // Interior extrema: roots of 3·c0·h² + 2·c1·h + c2.
        const float qa = 3.0f * c[0];
        const float qb = 2.0f * c[1];
        float roots[2];
        int count = 0;
        if (std::fabs(qa) < 1e-5f) {
            if (std::fabs(qb) > 1e-5f)
                roots[count++] = -c[2] / qb;
        } else {
            const float disc = qb * qb - 4.0f * qa * c[2];
            if (disc >= 0.0f) {
                const float s = std::sqrt(disc);
                roots[count++] = 0.5f / qa * (s - qb);
                roots[count++] = 0.5f / qa * (-s - qb);
            }
        }
        for (int k = 0; k < count; ++k)
            if (roots[k] >= 0.0f && start + roots[k] < end)
                range.Include(Cubic(c, roots[k]));
        range.Include(Cubic(c, end - start));
    }
}

void MakeConstantCurve(AnimationCurve& curve, TwoSegmentPolynomial& form, float value)
{
    const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.Assign(keys, keys + 2);
    curve.DropNonFiniteKeys();
    curve.InvalidateCache();
    form.Build(curve, 1.0f);
}

void MakeLinearRampCurve(AnimationCurve& curve, TwoSegmentPolynomial& form)
{
    Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    keys[0].outSlope = 1.0f;
    keys[1].inSlope = 1.0f;
    curve.Assign(keys, keys + 2);
    curve.DropNonFiniteKeys();
    curve.InvalidateCache();
    form.Build(curve, 1.0f);
}
