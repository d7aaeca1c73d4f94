// Avatar records: the avatar constant (skeleton, human description, root-motion node and the
// index maps between their skeletons), and the input, memory, workspace and output of the
// avatar's evaluation; the animation node state playables evaluate into; the motion output.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/OffsetPtr.h"
#include "Runtime/animation/runtime/Xform.h"

namespace velmora::memory {
class Allocator;
}
namespace velmora::skeleton {
struct Skeleton;
struct SkeletonPose;
struct SkeletonAffinePose;
} // namespace velmora::skeleton
namespace velmora::human {
struct HumanConstant;
struct HumanPose;
} // namespace velmora::human

namespace velmora::animation {

struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;

struct alignas(16) AvatarConstant
{
    OffsetPtr<skeleton::Skeleton> m_AvatarSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<skeleton::SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonPathHashCount;
    OffsetPtr<uint32_t> m_SkeletonPathHashArray;
    OffsetPtr<human::HumanConstant> m_Human;
    // Per human-skeleton node: the avatar-skeleton node of the same id, -1 when none.
    uint32_t m_HumanSkeletonIndexCount;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    // Per avatar-skeleton node: the human-skeleton node mapped onto it, -1 when none.
    uint32_t m_HumanSkeletonReverseIndexCount;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionNodeIndex;
    math::xform m_RootMotionNodeX;
    OffsetPtr<skeleton::Skeleton> m_RootMotionSkeleton;
    uint32_t m_RootMotionSkeletonIndexCount;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;
};

struct AvatarInput
{
    float m_DeltaTime;
    int32_t m_TargetIndex;
    float m_TargetTime;
    float m_PivotScale;
    bool m_StabilizeFeet;
    bool m_SkipSecondPose;
    bool m_VelocityBlending;
    bool m_FeetPassRequested;
};

// The avatar's state between frames (also written as a blob).
struct alignas(16) AvatarMemory
{
    math::xform m_AvatarX;
    math::xform m_LeftFootX;
    math::xform m_RightFootX;
    math::float4 m_Pivot;
    float m_PivotWeight;
    bool m_FirstEval;
    bool m_SkeletonPoseOutputReady;
};

struct alignas(16) AvatarWorkspace
{
    skeleton::SkeletonPose* m_BodySkeletonPoseWs;
    skeleton::SkeletonPose* m_BodySkeletonPoseWsA;
    skeleton::SkeletonPose* m_BodySkeletonPoseWsB;
    math::xform m_BodyX;
    bool m_GoalsFromPose;
    bool m_IKPassRequested;
};

struct alignas(16) MotionOutput
{
    float m_DeltaTime;
    math::float4 m_Velocity;
    math::float4 m_AngularVelocity;
    math::xform m_PrevMotionX;
    math::xform m_MotionX;
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    math::xform m_PrevRootX;
    math::xform m_PrevLeftFootX;
    math::xform m_PrevRightFootX;
    math::xform m_TargetX;
    float m_GravityWeight;
    float m_HorizontalMotionWeight;
    float m_LeftFootSpeedT;
    float m_LeftFootSpeedQ;
    float m_RightFootSpeedT;
    float m_RightFootSpeedQ;
};

struct AvatarOutput
{
    ValueArray* m_Values;
    ValueArrayMask* m_ValuesMask;
    skeleton::SkeletonPose* m_SkeletonPoseOutput;
    skeleton::SkeletonAffinePose* m_SkeletonAffinePoseOutput;
    MotionOutput* m_MotionOutput;
    human::HumanPose* m_HumanPoseBaseOutput;
    human::HumanPose* m_HumanPoseOutput;
};

struct AnimationNodeState
{
    ValueArray* m_Values;
    ValueArrayMask* m_Mask;
    MotionOutput* m_MotionOutput;
    human::HumanPose* m_HumanPose;
    human::HumanPose* m_HumanPoseBase;
};

// The renames of the avatar skeleton fields (m_Skeleton, m_SkeletonPose).
void AvatarConstantRenames();

AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* skeletonPose,
                                     skeleton::SkeletonPose* defaultPose, human::HumanConstant* human,
                                     skeleton::Skeleton* rootMotionSkeleton, int32_t rootMotionNodeIndex,
                                     const math::xform& rootMotionNodeX, memory::Allocator& alloc);
// Frees the index arrays and the record; the skeletons, poses and human are the supplier's.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& alloc);

AvatarInput* CreateAvatarInput(const AvatarConstant* constant, memory::Allocator& alloc);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& alloc);
AvatarMemory* CreateAvatarMemory(const AvatarConstant* constant, memory::Allocator& alloc);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& alloc);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, memory::Allocator& alloc);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& alloc);
AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool hierarchy, memory::Allocator& alloc);
void FillAvatarOutput(AvatarOutput& output, bool motion, const ValueArrayConstant* values, memory::Allocator& alloc);
void ClearAvatarOutput(AvatarOutput& output, memory::Allocator& alloc);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& alloc);

AnimationNodeState* CreateAnimationNodeState(const ValueArrayConstant* values, bool rootMotion, bool human,
                                             bool noSecondPose, memory::Allocator& alloc);
// The state must not be null.
void DestroyAnimationNodeState(AnimationNodeState* state, memory::Allocator& alloc);

void InitMotionOutput(MotionOutput& output);

} // namespace velmora::animation
