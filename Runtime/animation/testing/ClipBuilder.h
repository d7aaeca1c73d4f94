// Test helper: builds a clip's runtime constant from animation curves, as one block of
// memory: each curve goes to the streamed part (its Hermite segments as a key stream), the
// dense part (sampled at the sample rate) or the constant part (its value at the start),
// optionally as one of the 155 human curves. Curve indices run streamed first, then dense,
// then constant, each in the order the curves were added.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/foundation/math/AnimationCurve.h"

namespace velmora::memory {
class Allocator;
}
namespace velmora::animation {
struct ClipRuntimeConstant;
}

namespace velmora::animation::testing {

inline Keyframe MakeKey(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// A curve through the keys, clamped before and after.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys);
// value0 at time0 to value1 at time1, straight.
AnimationCurve MakeLine(float time0, float value0, float time1, float value1);

enum class ClipCurveKind
{
    kStreamed,
    kDense,
    kConstant,
};

class ClipBuilder
{
public:
    explicit ClipBuilder(float sampleRate = 30.0f) : m_SampleRate(sampleRate) {}

    // The curve is read when Build runs and must live until then. humanPosition 0-154 names
    // the human curve it is (-1: none). Returns the curve's handle for CurveIndex.
    int AddCurve(const AnimationCurve& curve, ClipCurveKind kind, int32_t humanPosition = -1,
                 const CurveBinding& binding = {});
    // Without, the range of the curves' keys ((0, 1) without keys).
    void SetTimeRange(float start, float stop);
    void SetLoop(bool loop) { m_Loop = loop; }

    // The curve's index in the built constant.
    uint32_t CurveIndex(int handle) const;
    uint32_t CurveCount() const { return static_cast<uint32_t>(m_Curves.size()); }
    // In curve order.
    std::vector<CurveBinding> Bindings() const;
    float StartTime() const;
    float StopTime() const;

    // One block from alloc, freed with alloc.Deallocate(constant).
    ClipRuntimeConstant* Build(memory::Allocator& alloc) const;
    // Builds and hands the constant to the clip with the bindings, sample rate, loop flag and
    // range; false (the constant freed) when the clip refuses it.
    bool BuildInto(AnimationClip& clip, memory::Allocator& alloc) const;

private:
    struct Entry
    {
        const AnimationCurve* curve;
        ClipCurveKind kind;
        int32_t humanPosition;
        CurveBinding binding;
    };

    std::vector<uint32_t> StreamedWords(float start) const;
    std::vector<const Entry*> Ordered(ClipCurveKind kind) const;

    std::vector<Entry> m_Curves;
    float m_SampleRate;
    bool m_Loop = false;
    bool m_HasRange = false;
    float m_Start = 0.0f;
    float m_Stop = 0.0f;
};

} // namespace velmora::animation::testing
