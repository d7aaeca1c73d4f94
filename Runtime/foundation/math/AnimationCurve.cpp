#include "Runtime/foundation/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/foundation/math/MathUtils.h"

namespace {
// Component access, so that float, Vector3f and Quaternionf curves share one algorithm.
template <class T> struct CurveValue;

template <> struct CurveValue<float>
{
    static const int kCount = 1;
    static float& Get(float& v, int) { return v; }
    static float Get(const float& v, int) { return v; }
};
template <> struct CurveValue<Vector3f>
{
    static const int kCount = 3;
    static float& Get(Vector3f& v, int i) { return v[i]; }
    static float Get(const Vector3f& v, int i) { return v[i]; }
};
template <> struct CurveValue<Quaternionf>
{
    static const int kCount = 4;
    static float& Get(Quaternionf& v, int i) { return v[i]; }
    static float Get(const Quaternionf& v, int i) { return v[i]; }
};

template <class T> T Zero()
{
    T v;
    for (int i = 0; i < CurveValue<T>::kCount; ++i)
        CurveValue<T>::Get(v, i) = 0.0f;
    return v;
}

template <class T> bool IsFiniteValue(const T& v)
{
    for (int i = 0; i < CurveValue<T>::kCount; ++i)
        if (!IsFinite(CurveValue<T>::Get(v, i)))
            return false;
    return true;
}

const float kInfinity = std::numeric_limits<float>::infinity();

// begin + (t - begin) - span * floor((t - begin) / span); keys all at one time give begin
// rather than NaN.
float RepeatTime(float t, float begin, float end)
{
    const float span = end - begin;
    if (span == 0.0f)
        return begin;
    return begin + (t - begin) - span * std::floor((t - begin) / span);
}
} // namespace

template <class T> KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue) : time(inTime), value(inValue)
{
    inSlope = Zero<T>();
    outSlope = Zero<T>();
}

template <class T> void AnimationCurveTpl<T>::Cache::Reset()
{
    index = 0;
    time = kInfinity;
    timeEnd = 0.0f;
    for (T& c : coeff)
        c = Zero<T>();
}

template <class T>
AnimationCurveTpl<T>::AnimationCurveTpl(MemoryLabel label)
    : m_Curve(label), m_PreInfinity(kCurveWrapClamp), m_PostInfinity(kCurveWrapClamp),
      m_RotationOrder(kEulerOrderDefault)
{
}

template <class T> void AnimationCurveTpl<T>::ResetCaches()
{
    m_Cache.Reset();
    m_ClampCache.Reset();
}

template <class T> void AnimationCurveTpl<T>::SetPreInfinity(int mode)
{
    m_PreInfinity = mode;
    ResetCaches();
}

template <class T> void AnimationCurveTpl<T>::SetPostInfinity(int mode)
{
    m_PostInfinity = mode;
    ResetCaches();
}

template <class T> void AnimationCurveTpl<T>::Assign(const Keyframe* first, const Keyframe* last)
{
    m_Curve.AssignRange(first, last);
    std::stable_sort(m_Curve.begin(), m_Curve.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    ResetCaches();
}

template <class T> std::pair<float, float> AnimationCurveTpl<T>::GetTimeRange() const
{
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve.front().time, m_Curve.back().time);
}

template <class T> void AnimationCurveTpl<T>::DropNonFiniteKeys()
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Curve.size(); ++i) {
        const Keyframe& key = m_Curve[i];
        if (IsFinite(key.time) && IsFiniteValue(key.value))
            m_Curve[kept++] = key;
    }
    m_Curve.resize(kept);
    ResetCaches();
}

template <class T> void AnimationCurveTpl<T>::FindSegmentKeys(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int count = static_cast<int>(m_Curve.size());
    const int last = count - 1;
    const int i = cache.index;
    if (i >= 0 && i < count) {
        if (t > m_Curve[i].time) {
            for (int s = 0; s < 3; ++s)
                if (i + s + 1 < count && t < m_Curve[i + s + 1].time) {
                    lhs = i + s;
                    rhs = std::min(i + s + 1, last);
                    return;
                }
        } else {
            for (int s = 0; s < 3; ++s)
                if (i - s >= 0 && t >= m_Curve[i - s].time) {
                    lhs = i - s;
                    rhs = std::min(i - s + 1, last);
                    return;
                }
        }
    }

    // n = number of keys whose time is at most t. A time before the first key (only
    // reachable through rounding or NaN) uses the first segment.
    const Keyframe* found = std::upper_bound(m_Curve.begin(), m_Curve.end(), t,
                                             [](float value, const Keyframe& key) { return value < key.time; });
    const int n = static_cast<int>(found - m_Curve.begin());
    lhs = std::max(n - 1, 0);
    rhs = std::min(n, last);
    rhs = std::max(rhs, lhs);
}

template <class T> void AnimationCurveTpl<T>::FillSegmentCache(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    cache.index = lhs;
    cache.time = m_Curve[lhs].time + timeOffset;
    cache.timeEnd = m_Curve[rhs].time + timeOffset;
    GetSegmentCoefficients(lhs, rhs, cache.coeff);
}

template <class T> void AnimationCurveTpl<T>::GetSegmentCoefficients(int lhs, int rhs, T coeff[4]) const
{
    const Keyframe& left = m_Curve[lhs];
    const Keyframe& right = m_Curve[rhs];
    const float dx = std::max(right.time - left.time, 0.0001f);
    for (int k = 0; k < CurveValue<T>::kCount; ++k) {
        const float p0 = CurveValue<T>::Get(left.value, k);
        const float dy = CurveValue<T>::Get(right.value, k) - p0;
        const float m1 = CurveValue<T>::Get(left.outSlope, k);
        const float m2 = CurveValue<T>::Get(right.inSlope, k);
        float a, b, c;
        if (m1 == kInfinity || m2 == kInfinity) {
            // Stepped key: hold the left value.
            a = b = c = 0.0f;
        } else {
            a = (dx * m1 + dx * m2 - 2.0f * dy) / (dx * dx * dx);
            b = (3.0f * dy - 2.0f * dx * m1 - dx * m2) / (dx * dx);
            c = m1;
        }
        CurveValue<T>::Get(coeff[0], k) = a;
        CurveValue<T>::Get(coeff[1], k) = b;
        CurveValue<T>::Get(coeff[2], k) = c;
        CurveValue<T>::Get(coeff[3], k) = p0;
    }
}

template <class T> T AnimationCurveTpl<T>::EvaluateCache(const Cache& cache, float time) const
{
    const float t = time - cache.time;
    T result;
    for (int k = 0; k < CurveValue<T>::kCount; ++k) {
        const float a = CurveValue<T>::Get(cache.coeff[0], k);
        const float b = CurveValue<T>::Get(cache.coeff[1], k);
        const float c = CurveValue<T>::Get(cache.coeff[2], k);
        const float d = CurveValue<T>::Get(cache.coeff[3], k);
        CurveValue<T>::Get(result, k) = ((a * t + b) * t + c) * t + d;
    }
    return result;
}

template <class T> T AnimationCurveTpl<T>::EvaluateWrapped(float time, float wrappedTime)
{
    int lhs, rhs;
    FindSegmentKeys(m_Cache, wrappedTime, lhs, rhs);
    FillSegmentCache(m_Cache, lhs, rhs, time - wrappedTime);
    return EvaluateCache(m_Cache, time);
}

template <class T> T AnimationCurveTpl<T>::Evaluate(float t)
{
    const int count = static_cast<int>(m_Curve.size());
    if (count == 1)
        return m_Curve[0].value;
    if (m_Cache.time <= t && t < m_Cache.timeEnd)
        return EvaluateCache(m_Cache, t);
    if (count == 0 || !IsFinite(m_Curve[0].time) || !IsFinite(m_Curve[count - 1].time))
        return Zero<T>();

    const float begin = m_Curve[0].time;
    const float end = m_Curve[count - 1].time;
    if (t >= end) {
        if (m_PostInfinity == kCurveWrapClamp) {
            m_Cache.index = count - 1;
            m_Cache.time = end;
            m_Cache.timeEnd = kInfinity;
            m_Cache.coeff[0] = m_Cache.coeff[1] = m_Cache.coeff[2] = Zero<T>();
            m_Cache.coeff[3] = m_Curve[count - 1].value;
            return m_Cache.coeff[3];
        }
        if (m_PostInfinity == kCurveWrapRepeat) {
            float wrapped = RepeatTime(t, begin, end);
            // NaN (an empty span or an infinite time) also ends at begin.
            wrapped = wrapped > end ? end : (wrapped >= begin ? wrapped : begin);
            return EvaluateWrapped(t, wrapped);
        }
        return EvaluateUncached(t);
    }
    if (t < begin) {
        if (m_PreInfinity == kCurveWrapClamp) {
            m_Cache.index = 0;
            m_Cache.time = t - 1000.0f;
            m_Cache.timeEnd = begin;
            m_Cache.coeff[0] = m_Cache.coeff[1] = m_Cache.coeff[2] = Zero<T>();
            m_Cache.coeff[3] = m_Curve[0].value;
            return m_Cache.coeff[3];
        }
        if (m_PreInfinity == kCurveWrapRepeat)
            return EvaluateWrapped(t, RepeatTime(t, begin, end));
        return EvaluateUncached(t);
    }
    return EvaluateWrapped(t, t);
}

template <class T> float AnimationCurveTpl<T>::WrapCurveTime(float t) const
{
    if (m_Curve.empty())
        return t;
    const float begin = m_Curve[0].time;
    const float end = m_Curve[m_Curve.size() - 1].time;
    int mode;
    if (t < begin)
        mode = m_PreInfinity;
    else if (t > end)
        mode = m_PostInfinity;
    else
        return t;

    if (mode == kCurveWrapClamp)
        return t < begin ? begin : end;
    const float span = end - begin;
    if (mode == kCurveWrapPingPong && span != 0.0f) {
        const float r = (t - begin) - 2.0f * span * std::floor((t - begin) / (2.0f * span)) - span;
        return begin + span - std::fabs(r);
    }
    return RepeatTime(t, begin, end);
}

template <class T> T AnimationCurveTpl<T>::EvaluateUncached(float t) const
{
    const int count = static_cast<int>(m_Curve.size());
    if (count == 0)
        return Zero<T>();
    if (count == 1)
        return m_Curve[0].value;

    const float wrapped = WrapCurveTime(t);
    Cache noHint;
    noHint.index = -1;
    int lhs, rhs;
    FindSegmentKeys(noHint, wrapped, lhs, rhs);
    const Keyframe& left = m_Curve[lhs];
    const Keyframe& right = m_Curve[rhs];

    const float dx = right.time - left.time;
    float u = 0.0f;
    if (dx != 0.0f)
        u = (wrapped - left.time) / dx;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h10 = u3 - 2.0f * u2 + u;
    const float h01 = 3.0f * u2 - 2.0f * u3;
    const float h11 = u3 - u2;

    T result;
    for (int k = 0; k < CurveValue<T>::kCount; ++k) {
        const float p0 = CurveValue<T>::Get(left.value, k);
        const float p1 = CurveValue<T>::Get(right.value, k);
        const float outSlope = CurveValue<T>::Get(left.outSlope, k);
        const float inSlope = CurveValue<T>::Get(right.inSlope, k);
        float value;
        if (outSlope == kInfinity || inSlope == kInfinity)
            value = p0;
        else {
            const float s1 = dx != 0.0f ? dx * outSlope : 0.0f;
            const float s2 = dx != 0.0f ? dx * inSlope : 0.0f;
            value = p0 * h00 + s1 * h10 + p1 * h01 + s2 * h11;
        }
        CurveValue<T>::Get(result, k) = value;
    }
    return result;
}

template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
