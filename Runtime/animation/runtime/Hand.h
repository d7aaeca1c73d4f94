// Hands: five fingers of three phalanges, a hand pose of twenty finger values, and their
// turn into rotations of the finger bones of a skeleton pose.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/Xform.h"

namespace velmora::skeleton {
struct Skeleton;
struct SkeletonPose;
} // namespace velmora::skeleton

namespace velmora::hand {

enum
{
    kFingerCount = 5,
    kPhalangeCount = 3,
    kFingerDoFCount = 4,
    kHandDoFCount = kFingerCount * kFingerDoFCount,
    kHandBoneCount = kFingerCount * kPhalangeCount,
};

struct HandPose
{
    math::xform m_GrabX;
    // Finger f, degree of freedom d at 4·f + d.
    float m_FingerValues[kHandDoFCount];
    float m_Extra[4];
};

// The skeleton node of finger f, phalange p at 3·f + p; -1 when the skeleton lacks the bone.
struct HandConstant
{
    int32_t m_PhalangeToNode[kHandBoneCount];
};

void InitHandPose(HandPose& pose);
// The twenty finger values only.
void CopyHandPoseDoF(const HandPose& source, HandPose& destination);
void HandPoseToSkeletonPose(const HandConstant& hand, const skeleton::Skeleton& skeleton, const HandPose& pose,
                            skeleton::SkeletonPose& skeletonPose);

} // namespace velmora::hand
