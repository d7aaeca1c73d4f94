// A clip's runtime constant (its curves, time range, loop and root-motion settings, where
// the 155 human curves are among its curves, the start and stop value of every curve), the
// input a clip playable gives each evaluation, the mapping from normalised time to clip
// time and the readers that turn groups of curves into transforms and a human pose.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/HumanCurveNames.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/OffsetPtr.h"
#include "Runtime/animation/runtime/Xform.h"

namespace velmora::animation {

struct ClipData;
struct ClipMemory;
struct MotionOutput;

// A curve's value at the clip's start and at its stop.
struct ClipValuePair
{
    float m_Start;
    float m_Stop;
};

struct alignas(16) ClipRuntimeConstant
{
    // Stop minus start; loop blend spreads it over the cycle.
    human::HumanPose m_DeltaPose;
    math::xform m_StartX;
    math::xform m_LeftFootStartX;
    math::xform m_RightFootStartX;
    OffsetPtr<ClipData> m_Clip;
    float m_StartTime;
    float m_StopTime;
    // Degrees about Y applied to root motion derived from the root curves.
    float m_HeadingOffset;
    float m_HeightOffset;
    float m_CycleOffset;
    // Per human curve name (in its fixed order), the curve index, or -1.
    int32_t m_HumanCurveIndex[human::kHumanCurveCount];
    // One pair per curve.
    OffsetPtr<ClipValuePair> m_StartStopValues;
    // One value per curve, or null.
    OffsetPtr<float> m_ReferenceValues;
    bool m_Mirror;
    bool m_Loop;
    bool m_LoopBlend;
    bool m_KeepRotation;
    bool m_KeepHeight;
    bool m_KeepHorizontal;
    bool m_HeadingRelative;
    bool m_HeightRelative;
    bool m_HorizontalRelative;
    bool m_HeightFromFeet;
};

struct ClipInput
{
    float m_Time;
    float m_PreviousTime;
    // 0 motion, 1 root, 2-5 left foot, right foot, left hand, right hand.
    int32_t m_TargetIndex;
    // 1.0 means at the stop.
    float m_TargetTime;
    float m_Speed;
    bool m_Mirror;
    float m_CycleOffset;
};

enum
{
    kClipTargetMotion = 0,
    kClipTargetRoot = 1,
    kClipTargetFirstGoal = 2,
};

// The whole cycles (sign of u + c) and, looping, the fraction of u + c (plus 1 with
// negativeTime), else u within [0, 1]; reversed for a negative speed (-0 included).
float MapClipTime(bool loop, float& outPosition, float& outCycles, bool negativeTime, float u, float start, float stop,
                  float cycleOffset, float speed, float* outDuration = nullptr);

// The number of curves of the constant's data.
uint32_t ClipRuntimeConstantCurveCount(const ClipRuntimeConstant& constant);
bool HasMotionCurves(const ClipRuntimeConstant& constant);
bool HasRootCurves(const ClipRuntimeConstant& constant);

math::xform EvaluateMotionX(const ClipRuntimeConstant& constant, ClipMemory& memory, float time);
math::xform EvaluateRootX(const ClipRuntimeConstant& constant, ClipMemory& memory, float time);
// goal 0-3: left foot, right foot, left hand, right hand.
math::xform EvaluateGoalX(const ClipRuntimeConstant& constant, ClipMemory& memory, int32_t goal, float time);
math::xform GetMotionStartX(const ClipRuntimeConstant& constant);
math::xform GetMotionStopX(const ClipRuntimeConstant& constant);
math::xform GetRootStartX(const ClipRuntimeConstant& constant);
math::xform GetRootStopX(const ClipRuntimeConstant& constant);
math::xform GetGoalStopX(const ClipRuntimeConstant& constant, int32_t goal);

// Fills the root, the goals' transforms, muscles, finger values and TDoFs; the rest of the
// pose stays as the caller set it.
void HumanPoseFromValues(const ClipRuntimeConstant& constant, const float* values, human::HumanPose& pose);
void HumanPoseFromStartValues(const ClipRuntimeConstant& constant, const ClipValuePair* pairs, human::HumanPose& pose);

// The previous motion, root and feet (relative to the root) transforms.
void EvaluatePreviousTransforms(const ClipRuntimeConstant& constant, const ClipInput& input, MotionOutput& output,
                                ClipMemory& memory);

// The rotation about Y nearest to q: q turned so that its up axis is +Y.
math::float4 ProjectOnYaw(const math::float4& q);

// Null when the constant can be evaluated: well-formed curve data, human curve indices
// within it, start and stop values (and reference values, when present) for every curve, at
// least as many curves as the clip's bindings take (boundCurves); else what is wrong.
const char* CheckClipRuntimeConstant(const ClipRuntimeConstant& constant, uint32_t boundCurves);

} // namespace velmora::animation
