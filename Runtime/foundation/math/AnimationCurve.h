// AnimationCurve: a time-sorted list of Hermite keys evaluated at a time, with a wrap mode
// before the first key and after the last. Evaluation caches the cubic of the current
// segment and tries neighbouring keys before a binary search. The template holds float,
// Vector3f and Quaternionf values (computed component by component).
#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"

template <class T> struct KeyframeTpl
{
    float time = 0.0f;
    T value{};
    T inSlope{};
    T outSlope{};

    KeyframeTpl() = default;
    // Slopes 0.
    KeyframeTpl(float inTime, const T& inValue);

    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

// Wrap modes as stored in files; any other value behaves as repeat.
enum CurveWrapMode
{
    kCurveWrapPingPong = 0,
    kCurveWrapRepeat = 1,
    kCurveWrapClamp = 2,
};

template <class T> class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;

    // Cached segment: the cubic a t^3 + b t^2 + c t + d in t = time - cache.time, valid
    // for cache.time <= time < cache.timeEnd.
    struct Cache
    {
        int32_t index; // left key of the segment; -1 = no hint
        float time;
        float timeEnd;
        T coeff[4];

        Cache() { Reset(); }
        // index 0 and time +infinity, so that every lookup misses.
        void Reset();
    };

    // No keys; clamp before and after, rotation order z, x, y.
    explicit AnimationCurveTpl(MemoryLabel label = kMemLabelDynamicArray);

    T Evaluate(float time);
    // Hermite evaluation without the cache.
    T EvaluateUncached(float time) const;

    // (first key time, last key time); (+infinity, -infinity) when empty.
    std::pair<float, float> GetTimeRange() const;
    void ResetCaches();
    // The name the particle values use for ResetCaches.
    void InvalidateCache() { ResetCaches(); }
    // Removes keys whose time or value is infinite or NaN, keeping the order of the rest.
    void DropNonFiniteKeys();

    // Replaces the keys (sorted by time, equal times keep their order).
    void Assign(const Keyframe* first, const Keyframe* last);
    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }

    int GetPreInfinity() const { return m_PreInfinity; }
    int GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int mode);
    void SetPostInfinity(int mode);
    int GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int order) { m_RotationOrder = order; }

    // Steps of the evaluation.
    void FindSegmentKeys(const Cache& cache, float time, int& lhs, int& rhs) const;
    void FillSegmentCache(Cache& cache, int lhs, int rhs, float timeOffset) const;
    // The Hermite cubic a t^3 + b t^2 + c t + d of the segment from key lhs to key rhs in
    // t = time - key lhs's time (coeff = a, b, c, d), with dt = max(rhs time - lhs time,
    // 1e-4); an infinite slope at either end gives the constant lhs value.
    void GetSegmentCoefficients(int lhs, int rhs, T coeff[4]) const;
    float WrapCurveTime(float time) const;

    const Cache& GetEvaluationCache() const { return m_Cache; }

    static const char* GetTypeString() { return "AnimationCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
        transfer.Transfer(m_RotationOrder, "m_RotationOrder");
        if (transfer.IsReading())
            ResetCaches();
    }

private:
    T EvaluateCache(const Cache& cache, float time) const;
    T EvaluateWrapped(float time, float wrappedTime);

    Cache m_Cache;
    Cache m_ClampCache; // used by the clamped evaluation of particle modules
    dynamic_array<Keyframe> m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;
};

typedef KeyframeTpl<float> Keyframe;
static_assert(sizeof(Keyframe) == 16, "float keys are time, value, inSlope, outSlope");
typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
