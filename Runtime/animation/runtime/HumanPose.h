// The human pose: a skeleton-independent pose of a humanoid (body transform, four IK goals,
// a look-at target, 52 body muscles, both hands and seven translation degrees of freedom),
// its mask and the arithmetic mixers and layers do on it.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/Hand.h"
#include "Runtime/animation/runtime/Xform.h"

namespace velmora::human {

enum
{
    kGoalCount = 4,
    kHumanMuscleCount = 52,
    kTDoFCount = 7,
    kHumanPoseMaskBits = 66,
    kMaskRoot = 0,
    kMaskFirstMuscle = 1,
    kMaskFirstGoal = 53,
    kMaskLeftHand = 57,
    kMaskRightHand = 58,
    kMaskFirstTDoF = 59,
};

struct HumanGoal
{
    math::xform m_X;
    float m_PositionWeight;
    float m_RotationWeight;
    math::float4 m_HintPosition;
    float m_HintWeight;
};

struct HumanPose
{
    math::xform m_BodyX;
    math::float4 m_LookAtTarget;
    math::float4 m_LookAtWeights;
    HumanGoal m_GoalList[kGoalCount];
    hand::HandPose m_LeftHandPose;
    hand::HandPose m_RightHandPose;
    float m_BodyMuscles[kHumanMuscleCount];
    math::float4 m_TDoFVectors[kTDoFCount];
};

struct HumanPoseMask
{
    uint32_t m_Words[3];

    bool Test(int bit) const { return (m_Words[bit / 32] >> (bit % 32)) & 1u; }
    void Set(int bit, bool value)
    {
        const uint32_t flag = 1u << (bit % 32);
        m_Words[bit / 32] = value ? (m_Words[bit / 32] | flag) : (m_Words[bit / 32] & ~flag);
    }
};

HumanPoseMask FullHumanPoseMask();
bool HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask);
bool HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask);
// The human bone a TDoF belongs to, -1 outside 0-6.
int32_t TDoFBone(int32_t index);
math::float4 HumanGoalReferenceRotation(int32_t goal);

void HumanPoseInit(HumanPose& pose);
void HumanPoseReset(HumanPose& pose);
void HumanPoseZero(HumanPose& pose);
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool skipRootAndGoals);
void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
void HumanPoseApplyMask(HumanPose& pose, const HumanPoseMask& mask);
void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void HumanPoseSub(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void HumanPoseScale(HumanPose& destination, const HumanPose& source, float w);
void HumanPoseAccumulate(HumanPose& accumulator, const HumanPose& source, float w);
void HumanPoseNormalize(HumanPose& accumulator, float totalWeight);
void HumanPoseBlend(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w);
void HumanPoseAddLayer(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w);
void HumanPoseMirror(HumanPose& pose);

} // namespace velmora::human
