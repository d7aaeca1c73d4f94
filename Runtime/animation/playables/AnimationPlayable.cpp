#include "Runtime/animation/playables/AnimationPlayable.h"

#include "Runtime/animation/AnimationScriptingClasses.h"
#include "Runtime/animation/playables/AnimationClipPlayable.h"
#include "Runtime/animation/playables/AnimationMixerPlayables.h"
#include "Runtime/animation/playables/AnimatorEvaluationConstant.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/MotionOutputBlend.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/foundation/memory/MemoryManager.h"

using namespace velmora::animation;

AnimationPlayable::AnimationPlayable() : Playable(nullptr, nullptr, 0), m_Allocator(kMemLabelAnimation)
{
    SetAnimationKind(kAnimationNode);
}

AnimationPlayable::~AnimationPlayable()
{
    if (m_SubGraphOwner != nullptr) {
        AnimationPlayable* owner = m_SubGraphOwner;
        SetSubGraphOwner(nullptr);
        owner->OnSubGraphNodeDeleted();
    }
    // What is left of the node is a plain playable.
    SetAnimationKind(0);
}

AnimationClipPlayable* AnimationPlayable::CastClip(Playable* playable)
{
    return AnimationClipPlayable::FromPlayable(playable);
}

AnimationPosePlayable* AnimationPlayable::CastPose(Playable* playable)
{
    return playable != nullptr && playable->GetAnimationKind() == kPoseNode
               ? static_cast<AnimationPosePlayable*>(static_cast<AnimationPlayable*>(playable))
               : nullptr;
}

ScriptingClassPtr AnimationPlayable::GetManagedClass() const
{
    return GetAnimationModuleScriptingClasses().animationPlayable;
}

bool AnimationPlayable::IsOfManagedClass(ScriptingClassPtr klass) const
{
    return klass != nullptr &&
           (klass == GetManagedClass() || klass == GetAnimationModuleScriptingClasses().animationPlayable);
}

void AnimationPlayable::OnDestroy()
{
    SetBound(false);
    Playable::OnDestroy();
}

bool AnimationPlayable::SetInput(Playable* source, int32_t index)
{
    SetTopologyDirty(1);
    return Playable::SetInput(source, index);
}

void AnimationPlayable::AllocateEvaluationMemory(const EvaluationConstant&)
{
    SetBound(true);
}

void AnimationPlayable::Evaluate(const EvaluationConstant& constant, const EvaluationInput& input,
                                 EvaluationOutput& output)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = FindAnimationInput(this, i))
            child->Evaluate(constant, input, output);
}

void AnimationPlayable::CollectClips(dynamic_array<const AnimationClip*>& clips)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = FindAnimationInput(this, i))
            child->CollectClips(clips);
}

void AnimationPlayable::PreEvaluate(const EvaluationConstant& constant, const NodeState& state)
{
    SetTopologyDirty(0);
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = FindAnimationInput(this, i))
            child->PreEvaluate(constant, state);
}

void AnimationPlayable::CollectEvents(dynamic_array<EventWindow>& events, float weight)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = FindAnimationInput(this, i))
            child->CollectEvents(events, GetInputWeight(i) * weight);
}

void AnimationPlayable::CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& list)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = FindAnimationInput(this, i))
            child->CollectControllerPlayables(list);
}

void AnimationPlayable::CreateStateMachineBehaviours(void* context)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = FindAnimationInput(this, i))
            child->CreateStateMachineBehaviours(context);
}

void AnimationPlayable::DestroyStateMachineBehaviours()
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = FindAnimationInput(this, i))
            child->DestroyStateMachineBehaviours();
}

void AnimationPlayable::ReleaseBindings()
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = FindAnimationInput(this, i))
            child->ReleaseBindings();
}

void AnimationPlayable::LinkControllerUsers(DependencyList* users)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = FindAnimationInput(this, i))
            child->LinkControllerUsers(users);
}

bool AnimationPlayable::NeedsRebinding()
{
    bool result = m_TopologyDirty != 0;
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = FindAnimationInput(this, i))
            result = child->NeedsRebinding() || result;
    return result;
}

void AnimationPlayable::DestroyTree(velmora::memory::Allocator& alloc)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = FindAnimationInput(this, i))
            child->DestroyTree(alloc);
    DestroyWithAllocator(alloc);
}

void AnimationPlayable::DestroyWithAllocator(velmora::memory::Allocator& alloc)
{
    this->~AnimationPlayable();
    alloc.Deallocate(this);
}

void AnimationPlayable::AllocateTree(AnimationPlayable* root, const EvaluationConstant& constant)
{
    if (root == nullptr)
        return;
    root->AllocateEvaluationMemory(constant);
    for (int32_t i = 0; i < root->GetInputCount(); ++i)
        AllocateTree(FindAnimationInput(root, i), constant);
}

bool AnimationPlayable::ConnectSilently(AnimationPlayable* source, AnimationPlayable* target, int32_t sourcePort,
                                        int32_t targetPort)
{
    const bool connected = Playable::Connect(source, target, sourcePort, targetPort);
    if (source != nullptr)
        source->SetTopologyDirty(0);
    if (target != nullptr)
        target->SetTopologyDirty(0);
    return connected;
}

void AnimationPlayable::DisconnectSilently(AnimationPlayable* playable, int32_t index)
{
    Playable::Disconnect(playable, index);
    if (playable != nullptr)
        playable->SetTopologyDirty(0);
}

void AnimationPlayable::ResetNodeState(const EvaluationConstant& constant, NodeState& state)
{
    if ((constant.genericWithRootMotion || constant.human) && state.m_MotionOutput != nullptr)
        MotionOutputReset(*state.m_MotionOutput);
    if (constant.human) {
        if (state.m_HumanPose != nullptr)
            velmora::human::HumanPoseReset(*state.m_HumanPose);
        if (state.m_HumanPoseBase != nullptr)
            velmora::human::HumanPoseReset(*state.m_HumanPoseBase);
    }
}

void AnimationPlayable::BeginEvaluation(const EvaluationConstant& constant, const EvaluationInput&, NodeState& output)
{
    ValueArrayMaskFill(*output.m_Mask, false);
    ResetNodeState(constant, output);
}

void AnimationPlayable::EndEvaluation(const EvaluationConstant& constant, const EvaluationInput& input,
                                      NodeState& output)
{
    ValueArrayMaskInvert(*output.m_Mask);
    if (constant.defaultValues != nullptr)
        ValueArrayCopyMasked(*constant.defaultValues, *output.m_Values, *output.m_Mask);
    if (!(constant.genericWithRootMotion || constant.human) || output.m_MotionOutput == nullptr ||
        input.avatarInput == nullptr)
        return;
    MotionOutput& motion = *output.m_MotionOutput;
    const float d = input.avatarInput->m_DeltaTime;
    motion.m_DeltaTime = d;
    if (input.avatarInput->m_VelocityBlending)
        return;
    if (d == 0.0f) {
        motion.m_Velocity = velmora::math::float4{0.0f, 0.0f, 0.0f, 0.0f};
        motion.m_AngularVelocity = velmora::math::float4{0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    for (velmora::math::float4* v : {&motion.m_Velocity, &motion.m_AngularVelocity})
        *v = velmora::math::float4{v->x / d, v->y / d, v->z / d, 0.0f};
}

void CopyAnimationNodeState(const AnimationNodeState& source, AnimationNodeState& destination, bool rootMotion,
                            bool human, const velmora::human::HumanPoseMask& mask)
{
    ValueArrayCopy(*source.m_Values, *destination.m_Values);
    ValueArrayMaskCopy(*destination.m_Mask, *source.m_Mask);
    if ((rootMotion || human) && source.m_MotionOutput != nullptr && destination.m_MotionOutput != nullptr)
        MotionOutputCopy(*destination.m_MotionOutput, *source.m_MotionOutput, rootMotion, human, mask);
    if (!human)
        return;
    if (source.m_HumanPose != nullptr && destination.m_HumanPose != nullptr)
        velmora::human::HumanPoseCopyMasked(*destination.m_HumanPose, *source.m_HumanPose, mask);
    if (source.m_HumanPoseBase != nullptr && destination.m_HumanPoseBase != nullptr)
        velmora::human::HumanPoseCopyMasked(*destination.m_HumanPoseBase, *source.m_HumanPoseBase, mask);
}
