#include "Runtime/animation/playables/AnimationMixerPlayables.h"

#include "Runtime/animation/AnimationScriptingClasses.h"
#include "Runtime/animation/playables/AnimatorEvaluationConstant.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/Human.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/MotionOutputBlend.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/ValueArrayBlend.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

using namespace velmora::animation;
namespace human = velmora::human;

namespace {

bool HasPoses(const AnimatorEvaluationConstant& constant)
{
    return constant.genericWithRootMotion || constant.human;
}

AnimationNodeState* NewNodeState(const AnimatorEvaluationConstant& constant, velmora::memory::Allocator& alloc)
{
    return CreateAnimationNodeState(constant.valuesConstant, constant.genericWithRootMotion, constant.human,
                                    constant.skipSecondPose, alloc);
}

const human::HumanPoseMask& MaskOrFull(const human::HumanPoseMask* mask, human::HumanPoseMask& full)
{
    if (mask != nullptr)
        return *mask;
    full = human::FullHumanPoseMask();
    return full;
}

} // namespace

ScriptingClassPtr AnimationMixerPlayable::GetManagedClass() const
{
    return GetAnimationModuleScriptingClasses().animationMixerPlayable;
}

AnimationMixerPlayable::~AnimationMixerPlayable()
{
    ReleaseScratch();
}

void AnimationMixerPlayable::ReleaseScratch()
{
    velmora::memory::Allocator& alloc = GetAllocator();
    if (m_ChildState != nullptr)
        DestroyAnimationNodeState(m_ChildState, alloc);
    if (m_Weights != nullptr)
        DestroyValueArrayWeight(m_Weights, alloc);
    m_ChildState = nullptr;
    m_Weights = nullptr;
    m_ScratchValues = nullptr;
    m_ScratchFlags = 0;
}

void AnimationMixerPlayable::AllocateEvaluationMemory(const EvaluationConstant& constant)
{
    // A new constant may have other value counts.
    ReleaseScratch();
    AnimationPlayable::AllocateEvaluationMemory(constant);
}

void AnimationMixerPlayable::OnDestroy()
{
    ReleaseScratch();
    AnimationPlayable::OnDestroy();
}

void AnimationMixerPlayable::Evaluate(const EvaluationConstant& constant, const EvaluationInput& input,
                                      EvaluationOutput& output)
{
    int32_t weighted = 0;
    int32_t single = -1;
    const dynamic_array<PlayablePort>& ports = GetNode().m_Inputs;
    for (size_t i = 0; i < ports.size(); ++i) {
        if (ports[i].peer != nullptr && ports[i].weight > 0.0f) {
            ++weighted;
            single = static_cast<int32_t>(i);
        }
    }
    NodeState& state = *output.state;
    if (weighted == 0) {
        ValueArrayMaskFill(*state.m_Mask, false);
        ResetNodeState(constant, state);
        return;
    }
    if (weighted == 1 && GetInputWeight(single) == 1.0f) {
        if (AnimationPlayable* node = FindAnimationInput(this, single))
            node->Evaluate(constant, input, output);
        return;
    }

    human::HumanPoseMask full;
    const human::HumanPoseMask& mask = MaskOrFull(input.humanPoseMask, full);
    const bool poses = HasPoses(constant) && state.m_MotionOutput != nullptr;
    const bool humanPoses = constant.human && state.m_HumanPose != nullptr;
    ValueArrayMaskFill(*state.m_Mask, false);
    if (poses)
        MotionOutputClearAccumulator(*state.m_MotionOutput);
    if (humanPoses) {
        human::HumanPoseZero(*state.m_HumanPose);
        if (state.m_HumanPoseBase != nullptr)
            human::HumanPoseZero(*state.m_HumanPoseBase);
    }
    const uint32_t flags =
        (constant.genericWithRootMotion ? 1u : 0u) | (constant.human ? 2u : 0u) | (constant.skipSecondPose ? 4u : 0u);
    if (m_ChildState == nullptr || m_ScratchValues != constant.valuesConstant || m_ScratchFlags != flags) {
        ReleaseScratch();
        velmora::memory::Allocator& alloc = GetAllocator();
        m_Weights = CreateValueArrayWeight(constant.valuesConstant, alloc);
        m_ChildState = NewNodeState(constant, alloc);
        m_ScratchValues = constant.valuesConstant;
        m_ScratchFlags = flags;
    } else {
        // As new: the weights accumulate from 0.
        ValueArrayWeightFill(*m_Weights, 0.0f);
    }
    ValueArrayWeight& weights = *m_Weights;
    AnimationNodeState* child = m_ChildState;
    float total = 0.0f;
    for (size_t p = 0; p < ports.size(); ++p) {
        const float weight = ports[p].weight;
        if (ports[p].peer == nullptr || !(weight > 0.0f))
            continue;
        const int32_t i = static_cast<int32_t>(p);
        AnimationPlayable* node = FindAnimationInput(this, i);
        if (node == nullptr)
            continue;
        total += weight;
        EvaluationOutput childOutput{child, 0};
        node->Evaluate(constant, input, childOutput);
        output.footIK |= childOutput.footIK;
        ValueArrayBlendAccumulate(*state.m_Values, weights, *state.m_Mask, *child->m_Values, *child->m_Mask, weight);
        if (poses && child->m_MotionOutput != nullptr)
            MotionOutputAccumulate(*state.m_MotionOutput, *child->m_MotionOutput, constant.genericWithRootMotion,
                                   constant.human, mask, weight);
        if (humanPoses && child->m_HumanPose != nullptr) {
            human::HumanPoseAccumulate(*state.m_HumanPose, *child->m_HumanPose, weight);
            if (state.m_HumanPoseBase != nullptr && child->m_HumanPoseBase != nullptr)
                human::HumanPoseAccumulate(*state.m_HumanPoseBase, *child->m_HumanPoseBase, weight);
        }
    }
    ValueArrayBlendComplete(*state.m_Values, *state.m_Mask, weights,
                            input.additive != 0 ? nullptr : constant.defaultValues);
    if (poses)
        MotionOutputNormalize(*state.m_MotionOutput, constant.genericWithRootMotion, constant.human, mask, total);
    if (humanPoses) {
        human::HumanPoseNormalize(*state.m_HumanPose, total);
        if (state.m_HumanPoseBase != nullptr)
            human::HumanPoseNormalize(*state.m_HumanPoseBase, total);
    }
}

AnimationLayerMixerPlayable::AnimationLayerMixerPlayable()
    : m_Outputs(kMemLabelDynamicArray), m_Layers(kMemLabelDynamicArray)
{
}

ScriptingClassPtr AnimationLayerMixerPlayable::GetManagedClass() const
{
    return GetAnimationModuleScriptingClasses().animationLayerMixerPlayable;
}

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    DestroyLayerOutputs();
}

void AnimationLayerMixerPlayable::DestroyLayerOutputs()
{
    for (NodeState* state : m_Outputs)
        DestroyAnimationNodeState(state, GetAllocator());
    m_Outputs.clear();
}

bool AnimationLayerMixerPlayable::SetInput(Playable* source, int32_t index)
{
    if (!AnimationPlayable::SetInput(source, index))
        return false;
    m_Layers.resize(static_cast<size_t>(GetInputCount()));
    return true;
}

void AnimationLayerMixerPlayable::AllocateEvaluationMemory(const EvaluationConstant& constant)
{
    const size_t inputs = static_cast<size_t>(GetInputCount());
    // Outputs out of step with the inputs are remade even while bound, so that every layer
    // evaluated has its own retained state.
    if (m_RetainOutputs && (!IsBound() || m_Outputs.size() != inputs)) {
        if (m_Outputs.size() != inputs) {
            DestroyLayerOutputs();
            for (size_t i = 0; i < inputs; ++i)
                m_Outputs.push_back(NewNodeState(constant, GetAllocator()));
        }
        if (constant.defaultValues != nullptr)
            for (NodeState* state : m_Outputs)
                ValueArrayCopy(*constant.defaultValues, *state->m_Values);
    }
    SetBound(true);
}

void AnimationLayerMixerPlayable::OnDestroy()
{
    if (IsBound())
        DestroyLayerOutputs();
    AnimationPlayable::OnDestroy();
}

void AnimationLayerMixerPlayable::CollectEvents(dynamic_array<EventWindow>& events, float weight)
{
    for (int32_t i = 0; i < GetInputCount(); ++i) {
        const float w = GetInputWeight(i) * weight;
        AnimationPlayable* child = FindAnimationInput(this, i);
        if (child != nullptr && w > 0.0f)
            child->CollectEvents(events, w);
    }
}

void AnimationLayerMixerPlayable::Evaluate(const EvaluationConstant& constant, const EvaluationInput& input,
                                           EvaluationOutput& output)
{
    NodeState& state = *output.state;
    const bool retained = m_RetainOutputs && !m_Outputs.empty();
    const ValueArray* layerDefaults = retained ? m_Outputs[0]->m_Values : nullptr;
    human::HumanPoseMask full;
    const int32_t count = GetInputCount();

    if (count == 1) {
        const AnimationLayerRecord& record = m_Layers[0];
        const human::HumanPoseMask& mask =
            record.humanPoseMask != nullptr ? *record.humanPoseMask : MaskOrFull(input.humanPoseMask, full);
        if (AnimationPlayable* child = FindAnimationInput(this, 0)) {
            const EvaluationInput layerInput{input.avatarInput, record.additive, &mask, layerDefaults};
            child->Evaluate(constant, layerInput, output);
        }
        if (record.valueMask != nullptr)
            ValueArrayMaskAnd(*state.m_Mask, *record.valueMask);
        if (constant.human && state.m_HumanPose != nullptr)
            human::HumanPoseApplyMask(*state.m_HumanPose, mask);
        if (retained)
            CopyAnimationNodeState(state, *m_Outputs[0], constant.genericWithRootMotion, constant.human,
                                   human::FullHumanPoseMask());
        return;
    }

    ValueArrayMaskFill(*state.m_Mask, true);
    ResetNodeState(constant, state);
    velmora::memory::Allocator& alloc = GetAllocator();
    AnimationNodeState* temporary = nullptr;
    ValueArray* fallbackDefaults = nullptr;
    const ValueArray* base = constant.defaultValues;
    if (base == nullptr)
        base = fallbackDefaults = CreateValueArray(constant.valuesConstant, alloc);
    const human::HumanConstant* humanConstant =
        constant.avatarConstant != nullptr ? constant.avatarConstant->m_Human.Get() : nullptr;

    for (int32_t i = 0; i < count; ++i) {
        const float weight = GetInputWeight(i);
        AnimationPlayable* child = FindAnimationInput(this, i);
        if (!(weight > 0.0f) || child == nullptr)
            continue;
        NodeState* layer = nullptr;
        if (m_RetainOutputs && static_cast<size_t>(i) < m_Outputs.size()) {
            layer = m_Outputs[i];
        } else {
            if (temporary == nullptr)
                temporary = NewNodeState(constant, alloc);
            layer = temporary;
        }
        const AnimationLayerRecord& record = m_Layers[i];
        const human::HumanPoseMask& mask =
            record.humanPoseMask != nullptr ? *record.humanPoseMask : MaskOrFull(input.humanPoseMask, full);
        const EvaluationInput layerInput{input.avatarInput, record.additive, &mask, layerDefaults};
        EvaluationOutput layerOutput{layer, 0};
        child->Evaluate(constant, layerInput, layerOutput);
        output.footIK |= layerOutput.footIK;
        if (record.valueMask != nullptr)
            ValueArrayMaskAnd(*layer->m_Mask, *record.valueMask);
        ValueArrayBlendLayer(*base, *layer->m_Values, *layer->m_Mask, record.additive != 0, *state.m_Values,
                             *state.m_Mask, weight);
        if (record.additive == 0 && HasPoses(constant) && state.m_MotionOutput != nullptr &&
            layer->m_MotionOutput != nullptr)
            MotionOutputBlend(*state.m_MotionOutput, *layer->m_MotionOutput,
                              constant.genericWithRootMotion && record.body != 0, constant.human, mask, weight);
        if (constant.human && state.m_HumanPose != nullptr && layer->m_HumanPose != nullptr) {
            human::HumanPoseMask handMask = mask;
            if (humanConstant == nullptr || humanConstant->m_LeftHand.Get() == nullptr)
                handMask.Set(57, false);
            if (humanConstant == nullptr || humanConstant->m_RightHand.Get() == nullptr)
                handMask.Set(58, false);
            auto blend = record.additive != 0 ? &human::HumanPoseAddLayer : &human::HumanPoseBlend;
            blend(*state.m_HumanPose, *layer->m_HumanPose, handMask, weight);
            if (state.m_HumanPoseBase != nullptr && layer->m_HumanPoseBase != nullptr && handMask.Test(0))
                blend(*state.m_HumanPoseBase, *layer->m_HumanPoseBase, handMask, weight);
        }
    }
    if (temporary != nullptr)
        DestroyAnimationNodeState(temporary, alloc);
    if (fallbackDefaults != nullptr)
        DestroyValueArray(fallbackDefaults, alloc);
    ValueArrayMaskInvert(*state.m_Mask);
}

AnimationPosePlayable::AnimationPosePlayable()
{
    SetAnimationKind(kPoseNode);
}

AnimationPosePlayable::~AnimationPosePlayable()
{
    if (m_Stored != nullptr)
        DestroyAnimationNodeState(m_Stored, GetAllocator());
    SetAnimationKind(kAnimationNode);
}

void AnimationPosePlayable::AllocateEvaluationMemory(const EvaluationConstant& constant)
{
    if (!IsBound() && m_Stored == nullptr)
        m_Stored = NewNodeState(constant, GetAllocator());
    SetBound(true);
}

void AnimationPosePlayable::OnDestroy()
{
    if (IsBound() && m_Stored != nullptr) {
        DestroyAnimationNodeState(m_Stored, GetAllocator());
        m_Stored = nullptr;
    }
    AnimationPlayable::OnDestroy();
}

void AnimationPosePlayable::CaptureIfRequested(const EvaluationConstant& constant, const NodeState& state)
{
    if (m_CaptureRequested && m_Stored != nullptr) {
        CopyAnimationNodeState(state, *m_Stored, constant.genericWithRootMotion, constant.human,
                               human::FullHumanPoseMask());
        m_CaptureRequested = false;
    }
}

void AnimationPosePlayable::PreEvaluate(const EvaluationConstant& constant, const NodeState& state)
{
    CaptureIfRequested(constant, state);
    AnimationPlayable::PreEvaluate(constant, state);
}

void AnimationPosePlayable::Evaluate(const EvaluationConstant& constant, const EvaluationInput& input,
                                     EvaluationOutput& output)
{
    if (m_Stored == nullptr)
        return;
    human::HumanPoseMask full;
    CopyAnimationNodeState(*m_Stored, *output.state, constant.genericWithRootMotion, constant.human,
                           MaskOrFull(input.humanPoseMask, full));
    if (constant.human)
        output.footIK = m_StoredFootIK ? 1 : 0;
}
