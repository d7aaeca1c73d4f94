#include "Runtime/animation/runtime/ClipConstant.h"

#include <cmath>

#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ClipData.h"
#include "Runtime/animation/runtime/Float4Math.h"

namespace velmora::animation {

using namespace velmora::math;
using human::HumanPose;

namespace {

enum
{
    kTX = 0,
    kQX = 3,
    kQW = 6,
};

// Seven entries (T.x, T.y, T.z, Q.x, Q.y, Q.z, Q.w) read as a unit-scale transform; a
// missing entry is 0, or 1 for Q.w.
template <class Read> xform ReadX(const int32_t* entries, Read read)
{
    float v[7];
    for (int i = 0; i < 7; ++i)
        v[i] = entries[i] == -1 ? (i == kQW ? 1.0f : 0.0f) : read(entries[i]);
    xform x;
    x.t = float4{v[kTX], v[kTX + 1], v[kTX + 2], 0.0f};
    x.q = quatNormalize(float4{v[kQX], v[kQX + 1], v[kQX + 2], v[kQW]});
    x.s = float4{1.0f, 1.0f, 1.0f, 1.0f};
    return x;
}

xform SampleX(const ClipRuntimeConstant& constant, ClipMemory& memory, int first, float time)
{
    const ClipData& clip = *constant.m_Clip.Get();
    return ReadX(constant.m_HumanCurveIndex + first,
                 [&](int32_t index) { return EvaluateClipCurve(clip, time, memory, static_cast<uint32_t>(index)); });
}

xform PairX(const ClipRuntimeConstant& constant, int first, bool stop)
{
    const ClipValuePair* pairs = constant.m_StartStopValues.Get();
    return ReadX(constant.m_HumanCurveIndex + first,
                 [&](int32_t index) { return stop ? pairs[index].m_Stop : pairs[index].m_Start; });
}

bool AnyCurve(const ClipRuntimeConstant& constant, int first)
{
    for (int i = 0; i < 7; ++i) {
        if (constant.m_HumanCurveIndex[first + i] != -1)
            return true;
    }
    return false;
}

template <class Read> void FillPose(const ClipRuntimeConstant& constant, HumanPose& pose, Read read)
{
    const int32_t* index = constant.m_HumanCurveIndex;
    auto value = [&](int position) { return index[position] == -1 ? 0.0f : read(index[position]); };
    pose.m_BodyX = ReadX(index + human::kHumanCurveRoot, read);
    for (int g = 0; g < human::kGoalCount; ++g)
        pose.m_GoalList[g].m_X = ReadX(index + human::kHumanCurveFirstGoal + 7 * g, read);
    for (int m = 0; m < human::kHumanMuscleCount; ++m)
        pose.m_BodyMuscles[m] = value(human::kHumanCurveFirstMuscle + m);
    for (int i = 0; i < hand::kHandDoFCount; ++i) {
        pose.m_LeftHandPose.m_FingerValues[i] = value(human::kHumanCurveLeftHand + i);
        pose.m_RightHandPose.m_FingerValues[i] = value(human::kHumanCurveRightHand + i);
    }
    for (int t = 0; t < human::kTDoFCount; ++t) {
        const int p = human::kHumanCurveFirstTDoF + 3 * t;
        pose.m_TDoFVectors[t] = float4{value(p), value(p + 1), value(p + 2), 0.0f};
    }
}

} // namespace

float MapClipTime(bool loop, float& outPosition, float& outCycles, bool negativeTime, float u, float start, float stop,
                  float cycleOffset, float speed, float* outDuration)
{
    const bool reverse = std::signbit(speed);
    const float x = u + cycleOffset;
    float whole;
    float fraction;
    // Below 2^23 the truncation through an integer is exact; with the signs of x put back it
    // gives what std::modf gives (-0 for a negative whole number's fraction), without the call.
    if (std::fabs(x) < 8388608.0f) {
        whole = std::copysign(static_cast<float>(static_cast<int32_t>(x)), x);
        fraction = std::copysign(x - whole, x);
    } else {
        fraction = std::modf(x, &whole);
    }
    outCycles = whole;
    float p;
    if (loop)
        p = negativeTime ? fraction + 1.0f : fraction;
    else
        p = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    if (reverse)
        p = 1.0f - p;
    const float duration = stop - start;
    outPosition = p;
    if (outDuration != nullptr)
        *outDuration = duration;
    return start + duration * p;
}

uint32_t ClipRuntimeConstantCurveCount(const ClipRuntimeConstant& constant)
{
    const ClipData* clip = constant.m_Clip.Get();
    return clip != nullptr ? ClipDataCurveCount(*clip) : 0;
}

bool HasMotionCurves(const ClipRuntimeConstant& constant)
{
    return AnyCurve(constant, human::kHumanCurveMotion);
}

bool HasRootCurves(const ClipRuntimeConstant& constant)
{
    return AnyCurve(constant, human::kHumanCurveRoot);
}

xform EvaluateMotionX(const ClipRuntimeConstant& constant, ClipMemory& memory, float time)
{
    return SampleX(constant, memory, human::kHumanCurveMotion, time);
}

xform EvaluateRootX(const ClipRuntimeConstant& constant, ClipMemory& memory, float time)
{
    return SampleX(constant, memory, human::kHumanCurveRoot, time);
}

xform EvaluateGoalX(const ClipRuntimeConstant& constant, ClipMemory& memory, int32_t goal, float time)
{
    return SampleX(constant, memory, human::kHumanCurveFirstGoal + 7 * goal, time);
}

xform GetMotionStartX(const ClipRuntimeConstant& constant)
{
    return PairX(constant, human::kHumanCurveMotion, false);
}

xform GetMotionStopX(const ClipRuntimeConstant& constant)
{
    return PairX(constant, human::kHumanCurveMotion, true);
}

xform GetRootStartX(const ClipRuntimeConstant& constant)
{
    return PairX(constant, human::kHumanCurveRoot, false);
}

xform GetRootStopX(const ClipRuntimeConstant& constant)
{
    return PairX(constant, human::kHumanCurveRoot, true);
}

xform GetGoalStopX(const ClipRuntimeConstant& constant, int32_t goal)
{
    return PairX(constant, human::kHumanCurveFirstGoal + 7 * goal, true);
}

void HumanPoseFromValues(const ClipRuntimeConstant& constant, const float* values, HumanPose& pose)
{
    FillPose(constant, pose, [&](int32_t index) { return values[index]; });
}

void HumanPoseFromStartValues(const ClipRuntimeConstant& constant, const ClipValuePair* pairs, HumanPose& pose)
{
    FillPose(constant, pose, [&](int32_t index) { return pairs[index].m_Start; });
}

void EvaluatePreviousTransforms(const ClipRuntimeConstant& constant, const ClipInput& input, MotionOutput& output,
                                ClipMemory& memory)
{
    float position, cycles;
    const float p =
        MapClipTime(constant.m_Loop, position, cycles, input.m_Time < 0.0f, input.m_PreviousTime, constant.m_StartTime,
                    constant.m_StopTime, constant.m_CycleOffset + input.m_CycleOffset, input.m_Speed);
    output.m_PrevMotionX = EvaluateMotionX(constant, memory, p);
    output.m_PrevRootX = EvaluateRootX(constant, memory, p);
    output.m_PrevLeftFootX = EvaluateGoalX(constant, memory, 0, p);
    output.m_PrevRightFootX = EvaluateGoalX(constant, memory, 1, p);
}

float4 ProjectOnYaw(const float4& q)
{
    const float4 up{0.0f, 1.0f, 0.0f, 0.0f};
    const float4 v = quatMulVec(q, up);
    const float length = std::sqrt(dot(v, v));
    const float4 axis = cross(v, up);
    const float4 r = quatNormalize(float4{axis.x, axis.y, axis.z, v.y + length});
    const float4 turned = quatMul(r, q);
    return quatNormalize(float4{0.0f, turned.y, 0.0f, turned.w});
}

const char* CheckClipRuntimeConstant(const ClipRuntimeConstant& constant, uint32_t boundCurves)
{
    const ClipData* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return "the clip has no curve data";
    if (const char* data = CheckClipData(*clip))
        return data;
    const uint32_t curves = ClipDataCurveCount(*clip);
    if (boundCurves > curves)
        return "the clip's curve bindings take more curves than it has";
    for (int32_t index : constant.m_HumanCurveIndex) {
        if (index < -1 || index >= static_cast<int64_t>(curves))
            return "a human curve index is outside the clip's curves";
    }
    if (curves != 0 && constant.m_StartStopValues.IsNull())
        return "the start and stop values are missing";
    if (!std::isfinite(constant.m_StartTime) || !std::isfinite(constant.m_StopTime) ||
        constant.m_StopTime < constant.m_StartTime)
        return "the clip's time range is not a finite, ordered range";
    return nullptr;
}

} // namespace velmora::animation
