#include "Runtime/animation/runtime/AvatarConstant.h"

#include "Runtime/animation/runtime/Human.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/RecordAllocation.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/serialization/transfer/RenamedFieldTable.h"

namespace velmora::animation {

using skeleton::Skeleton;
using skeleton::SkeletonPose;

namespace {

human::HumanPose* NewHumanPose(memory::Allocator& alloc)
{
    human::HumanPose* pose = NewRecord<human::HumanPose>(alloc, 16);
    human::HumanPoseInit(*pose);
    return pose;
}

} // namespace

void AvatarConstantRenames()
{
    RegisterFieldRename("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldRename("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                     human::HumanConstant* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionNodeIndex, const math::xform& rootMotionNodeX,
                                     memory::Allocator& alloc)
{
    AvatarConstant* constant = NewRecord<AvatarConstant>(alloc, 16);
    constant->m_AvatarSkeleton.Set(skeleton);
    constant->m_AvatarSkeletonPose.Set(skeletonPose);
    constant->m_DefaultPose.Set(defaultPose);
    constant->m_Human.Set(human);
    constant->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    constant->m_RootMotionNodeIndex = rootMotionNodeIndex;
    constant->m_RootMotionNodeX = rootMotionNodeX;
    const Skeleton* humanSkeleton = human != nullptr ? human->m_HumanSkeleton.Get() : nullptr;
    if (human != nullptr) {
        const uint32_t count = humanSkeleton != nullptr ? humanSkeleton->m_Count : 0;
        int32_t* map = NewArray<int32_t>(count, alloc, 4);
        constant->m_HumanSkeletonIndexCount = count;
        constant->m_HumanSkeletonIndexArray.Set(map);
        if (skeleton != nullptr && humanSkeleton != nullptr)
            skeleton::BuildSkeletonIndexMap(map, *humanSkeleton, *skeleton);
        else
            for (uint32_t i = 0; i < count; ++i)
                map[i] = -1;
        const uint32_t reverseCount = skeleton != nullptr ? skeleton->m_Count : 0;
        int32_t* reverse = NewArray<int32_t>(reverseCount, alloc, 4);
        constant->m_HumanSkeletonReverseIndexCount = reverseCount;
        constant->m_HumanSkeletonReverseIndexArray.Set(reverse);
        if (reverseCount > 0 && humanSkeleton != nullptr)
            skeleton::InvertSkeletonIndexMap(reverse, map, *humanSkeleton, *skeleton);
        else
            for (uint32_t i = 0; i < reverseCount; ++i)
                reverse[i] = -1;
    } else if (rootMotionNodeIndex != -1 && rootMotionSkeleton != nullptr) {
        const uint32_t count = rootMotionSkeleton->m_Count;
        int32_t* map = NewArray<int32_t>(count, alloc, 4);
        constant->m_RootMotionSkeletonIndexCount = count;
        constant->m_RootMotionSkeletonIndexArray.Set(map);
        if (skeleton != nullptr)
            skeleton::BuildSkeletonIndexMap(map, *rootMotionSkeleton, *skeleton);
        else
            for (uint32_t i = 0; i < count; ++i)
                map[i] = -1;
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    FreeIfNotNull(constant->m_HumanSkeletonIndexArray.Get(), alloc);
    FreeIfNotNull(constant->m_HumanSkeletonReverseIndexArray.Get(), alloc);
    FreeIfNotNull(constant->m_RootMotionSkeletonIndexArray.Get(), alloc);
    DeleteRecord(constant, alloc);
}

AvatarInput* CreateAvatarInput(const AvatarConstant*, memory::Allocator& alloc)
{
    AvatarInput* input = NewRecord<AvatarInput>(alloc, 4);
    input->m_TargetIndex = -1;
    input->m_TargetTime = 1.0f;
    input->m_PivotScale = 1.0f;
    return input;
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& alloc)
{
    DeleteRecord(input, alloc);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant*, memory::Allocator& alloc)
{
    AvatarMemory* memory = NewRecord<AvatarMemory>(alloc, 16);
    memory->m_AvatarX = math::xformIdentity();
    memory->m_LeftFootX = math::xformIdentity();
    memory->m_RightFootX = math::xformIdentity();
    memory->m_PivotWeight = 0.5f;
    memory->m_FirstEval = true;
    return memory;
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& alloc)
{
    DeleteRecord(memory, alloc);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, memory::Allocator& alloc)
{
    AvatarWorkspace* workspace = NewRecord<AvatarWorkspace>(alloc, 16);
    workspace->m_BodyX = math::xformIdentity();
    const human::HumanConstant* human = constant != nullptr ? constant->m_Human.Get() : nullptr;
    const Skeleton* humanSkeleton = human != nullptr ? human->m_HumanSkeleton.Get() : nullptr;
    if (constant != nullptr && !constant->m_AvatarSkeleton.IsNull() && humanSkeleton != nullptr &&
        humanSkeleton->m_Count > 0) {
        workspace->m_BodySkeletonPoseWs = skeleton::CreateSkeletonPose(*humanSkeleton, alloc);
        workspace->m_BodySkeletonPoseWsA = skeleton::CreateSkeletonPose(*humanSkeleton, alloc);
        workspace->m_BodySkeletonPoseWsB = skeleton::CreateSkeletonPose(*humanSkeleton, alloc);
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    skeleton::DestroySkeletonPose(workspace->m_BodySkeletonPoseWs, alloc);
    skeleton::DestroySkeletonPose(workspace->m_BodySkeletonPoseWsA, alloc);
    skeleton::DestroySkeletonPose(workspace->m_BodySkeletonPoseWsB, alloc);
    DeleteRecord(workspace, alloc);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool hierarchy, memory::Allocator& alloc)
{
    AvatarOutput* output = NewRecord<AvatarOutput>(alloc);
    const Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    const bool human = constant != nullptr && !constant->m_Human.IsNull();
    if (skeleton != nullptr && skeleton->m_Count > 0) {
        if (!hierarchy) {
            output->m_SkeletonPoseOutput = skeleton::CreateSkeletonPose(*skeleton, alloc);
            output->m_SkeletonAffinePoseOutput = skeleton::CreateSkeletonAffinePose(*skeleton, alloc);
        } else if (human) {
            output->m_SkeletonPoseOutput = skeleton::CreateSkeletonPose(*skeleton, alloc);
        }
    }
    if (human) {
        output->m_HumanPoseBaseOutput = NewHumanPose(alloc);
        output->m_HumanPoseOutput = NewHumanPose(alloc);
    }
    return output;
}

void FillAvatarOutput(AvatarOutput& output, bool motion, const ValueArrayConstant* values, memory::Allocator& alloc)
{
    if (motion) {
        output.m_MotionOutput = NewRecord<MotionOutput>(alloc, 16);
        InitMotionOutput(*output.m_MotionOutput);
    }
    output.m_Values = CreateValueArray(values, alloc);
    output.m_ValuesMask = CreateValueArrayMask(values, alloc);
}

void ClearAvatarOutput(AvatarOutput& output, memory::Allocator& alloc)
{
    DeleteRecord(output.m_MotionOutput, alloc);
    DestroyValueArray(output.m_Values, alloc);
    DestroyValueArrayMask(output.m_ValuesMask, alloc);
    output.m_MotionOutput = nullptr;
    output.m_Values = nullptr;
    output.m_ValuesMask = nullptr;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    ClearAvatarOutput(*output, alloc);
    skeleton::DestroySkeletonPose(output->m_SkeletonPoseOutput, alloc);
    skeleton::DestroySkeletonAffinePose(output->m_SkeletonAffinePoseOutput, alloc);
    DeleteRecord(output->m_HumanPoseBaseOutput, alloc);
    DeleteRecord(output->m_HumanPoseOutput, alloc);
    DeleteRecord(output, alloc);
}

AnimationNodeState* CreateAnimationNodeState(const ValueArrayConstant* values, bool rootMotion, bool human,
                                             bool noSecondPose, memory::Allocator& alloc)
{
    AnimationNodeState* state = NewRecord<AnimationNodeState>(alloc);
    state->m_Values = CreateValueArray(values, alloc);
    state->m_Mask = CreateValueArrayMask(values, alloc);
    if (rootMotion || human) {
        state->m_MotionOutput = NewRecord<MotionOutput>(alloc, 16);
        InitMotionOutput(*state->m_MotionOutput);
    }
    if (human) {
        state->m_HumanPose = NewHumanPose(alloc);
        if (!noSecondPose)
            state->m_HumanPoseBase = NewHumanPose(alloc);
    }
    return state;
}

void DestroyAnimationNodeState(AnimationNodeState* state, memory::Allocator& alloc)
{
    DestroyValueArray(state->m_Values, alloc);
    DestroyValueArrayMask(state->m_Mask, alloc);
    DeleteRecord(state->m_MotionOutput, alloc);
    DeleteRecord(state->m_HumanPose, alloc);
    DeleteRecord(state->m_HumanPoseBase, alloc);
    DeleteRecord(state, alloc);
}

void InitMotionOutput(MotionOutput& output)
{
    output = MotionOutput();
    for (math::xform* x : {&output.m_PrevMotionX, &output.m_MotionX, &output.m_MotionStartX, &output.m_MotionStopX,
                           &output.m_PrevRootX, &output.m_PrevLeftFootX, &output.m_PrevRightFootX, &output.m_TargetX})
        *x = math::xformIdentity();
}

} // namespace velmora::animation
