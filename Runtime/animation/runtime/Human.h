// The human description of a humanoid avatar: how the 24 human bones map onto the nodes of
// a skeleton, with masses, twist shares and stretch; and the passes over it: human pose to
// skeleton pose (retargeting), the body transform of a skeleton pose, goal hints, twist
// distribution, translation degrees of freedom and the human IK.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/HumanNames.h"
#include "Runtime/animation/runtime/OffsetPtr.h"
#include "Runtime/animation/runtime/Xform.h"

namespace velmora::skeleton {
struct Skeleton;
struct SkeletonPose;
} // namespace velmora::skeleton

namespace velmora::hand {
struct HandConstant;
}

namespace velmora::human {

struct HumanPose;

enum HumanBone : int32_t
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
};

struct HumanConstant
{
    // The rotation the body orientation is expressed against.
    math::float4 m_BodyReference;
    OffsetPtr<skeleton::Skeleton> m_HumanSkeleton;
    // The skeleton's reference pose (local transforms).
    OffsetPtr<skeleton::SkeletonPose> m_HumanSkeletonPose;
    OffsetPtr<hand::HandConstant> m_LeftHand;
    OffsetPtr<hand::HandConstant> m_RightHand;
    // One skeleton node per human bone, -1 for a bone the skeleton lacks.
    int32_t m_BoneToNode[kHumanBoneCount];
    float m_BoneMass[kHumanBoneCount];
    float m_BodyScale;
    float m_UpperArmTwistShare;
    float m_ForearmTwistShare;
    float m_UpperLegTwistShare;
    float m_LowerLegTwistShare;
    // How far a limb may stretch toward a goal beyond its length (0 = not at all).
    float m_ArmStretch;
    float m_LegStretch;
    // The lateral offset of a foot goal.
    float m_FootOffset;
    uint8_t m_LeftHandPresent;
    uint8_t m_RightHandPresent;
    uint8_t m_TDoFPresent;
};

// The body muscle of the bone's axis (0 x, 1 y, 2 z), -1 when the axis has none.
int32_t HumanBoneMuscle(int32_t bone, int32_t axis);

// Places the pose on the skeleton: the root and goals of `pose` (or of `second` when given)
// carried by x, the limbs from `second` when given. `work` receives the placed pose.
void HumanPoseToSkeleton(const HumanConstant& human, const HumanPose& pose, const HumanPose* second,
                         const math::xform& x, HumanPose& work, skeleton::SkeletonPose& local,
                         skeleton::SkeletonPose& global);

// Centre of mass and body orientation of a global pose, scale 1.
math::xform HumanBodyTransform(const HumanConstant& human, const skeleton::SkeletonPose& global);
math::float4 HumanBodyPartCentre(const HumanConstant& human, const skeleton::SkeletonPose& global, int32_t bone);
math::float4 HumanBodyOrientation(const HumanConstant& human, const skeleton::SkeletonPose& global);

// Moves the muscles of absent optional bones (neck, chest, shoulders) onto their neighbour.
void HumanFoldMissingBones(const HumanConstant& human, HumanPose& pose);
void HumanMusclesToSkeleton(const HumanConstant& human, const HumanPose& pose, skeleton::SkeletonPose& local);
void HumanApplyTDoF(const HumanConstant& human, const HumanPose& pose, skeleton::SkeletonPose& local,
                    skeleton::SkeletonPose& global);

math::float4 HumanGoalHint(const HumanConstant& human, const skeleton::SkeletonPose& global, int32_t goal);

// Moves each limb bone's share of twist to its child; global is scratch (rotations of the
// limb pairs relative to their top bone) and is not in step with local afterwards.
void HumanTwistDistribution(const HumanConstant& human, skeleton::SkeletonPose& local, skeleton::SkeletonPose& global);

// Look-at, limbs to their goals and end-bone rotations; local and global must be in step on
// entry and are in step on return. scratch is a pose of the human skeleton.
void HumanSolveIK(const HumanConstant& human, const HumanPose& pose, skeleton::SkeletonPose& local,
                  skeleton::SkeletonPose& global, skeleton::SkeletonPose& scratch);

// The IK steps on the nodes of one limb (top a, middle b, end c); each keeps the global pose
// of the chain in step with the local one.
void LimbStretch(const skeleton::Skeleton& skeleton, skeleton::SkeletonPose& local, skeleton::SkeletonPose& global,
                 int32_t a, int32_t b, int32_t c, const math::float4& goal, float stretch);
void LimbSolve(const skeleton::Skeleton& skeleton, skeleton::SkeletonPose& local, skeleton::SkeletonPose& global,
               int32_t a, int32_t b, int32_t c, const math::float4& target, float weight);
void LimbHintAlign(const skeleton::Skeleton& skeleton, skeleton::SkeletonPose& local, skeleton::SkeletonPose& global,
                   int32_t a, int32_t b, int32_t c, const math::float4& hint, float weight, float tolerance);
void EndBoneRotation(const skeleton::Skeleton& skeleton, skeleton::SkeletonPose& local, skeleton::SkeletonPose& global,
                     int32_t b, int32_t c, const math::float4& goalRotation, float weight, float tolerance);

} // namespace velmora::human
