#include "Runtime/animation/runtime/StatePlayback.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/AnimationEvents.h"
#include "Runtime/animation/playables/AnimationClipPlayable.h"
#include "Runtime/animation/playables/AnimationMixerPlayables.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/ControllerParameters.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/StateMachineStep.h"
#include "Runtime/objects/references/PPtrToObject.h"

namespace velmora::animation {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

AnimationClipPlayable* ClipPlayableInput(const Playable* state, int32_t index)
{
    return AnimationClipPlayable::FromPlayable(state->GetInput(index));
}

float& SlotTime(StateMachineMemory& memory, StateSlot slot)
{
    return slot == kCurrentStateSlot ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
}

float& SlotDuration(StateMachineMemory& memory, StateSlot slot)
{
    return slot == kCurrentStateSlot ? memory.m_CurrentStateDuration : memory.m_NextStateDuration;
}

int32_t& SlotMask(StateMachineOutput& output, StateSlot slot)
{
    return slot == kCurrentStateSlot ? output.m_CurrentStateMessageMask : output.m_NextStateMessageMask;
}

AnimatorStateInfo StateInfo(const StateConstant& state)
{
    AnimatorStateInfo info{};
    info.m_Name = static_cast<int32_t>(state.m_Ids[0]);
    info.m_Path = static_cast<int32_t>(state.m_Ids[1]);
    info.m_FullPath = static_cast<int32_t>(state.m_Ids[2]);
    info.m_Tag = static_cast<int32_t>(state.m_InfoId);
    info.m_Loop = state.m_InfoFlag;
    info.m_Speed = state.m_Speed;
    info.m_SpeedMultiplier = 1.0f;
    return info;
}

// The clip for a leaf: the controller's, or the first override of it that resolves.
const AnimationClip* OverriddenClip(const AnimationClip* clip, const StateMachineInput& input)
{
    for (uint32_t i = 0; i < input.m_ClipOverrideCount; ++i) {
        const ClipOverridePair& pair = input.m_ClipOverrides[i];
        if (pair.m_OriginalInstanceID != clip->GetInstanceID())
            continue;
        if (const auto* replacement = dynamic_cast<const AnimationClip*>(PPtrToObject(pair.m_ReplacementInstanceID)))
            return replacement;
    }
    return clip;
}

} // namespace

uint32_t CountWeightedInputs(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet,
                             StateSlot slot)
{
    if (slot == kCurrentStateSlot && memory.m_InInterruptedTransition)
        return 1;
    const Playable* state = GetStatePlayable(output, motionSet, slot);
    if (state == nullptr)
        return 0;
    uint32_t count = 0;
    for (const PlayablePort& input : state->GetNode().m_Inputs)
        if (input.weight != 0.0f)
            ++count;
    return count;
}

void SetSlotMessageMask(const StateMachineOutput& output, uint32_t motionSetCount, StateSlot slot, int32_t mask)
{
    for (uint32_t m = 0; m < motionSetCount; ++m) {
        const Playable* state = GetStatePlayable(output, m, slot);
        for (int32_t i = 0; state != nullptr && i < state->GetInputCount(); ++i)
            if (auto* input = AnimationPlayable::Cast(state->GetInput(i)))
                input->SetEventFlags(state->GetInputWeight(i) > 0.0f ? mask : int32_t{kStateMessagesNone});
    }
}

void ClearMessageMasks(const StateMachineOutput& output, uint32_t motionSetCount)
{
    for (uint32_t m = 0; m < motionSetCount; ++m)
        for (StateSlot slot : {kCurrentStateSlot, kNextStateSlot}) {
            const Playable* state = GetStatePlayable(output, m, slot);
            const int32_t count = state != nullptr ? state->GetInputCount() : 0;
            for (int32_t i = 0; i < count; ++i)
                if (AnimationClipPlayable* clip = ClipPlayableInput(state, i))
                    clip->SetEventFlags(kStateMessagesNone);
        }
}

float ComputeStateSpeed(const ValueArrayConstant* values, const StateConstant& state, const StateMachineInput& input,
                        StateMachineMemory& memory, StateSlot slot)
{
    float modifier = 1.0f;
    if (state.m_SpeedParameterId != 0)
        ReadFloatParameter(values, input.m_Values, state.m_SpeedParameterId, modifier);
    (slot == kCurrentStateSlot ? memory.m_CurrentStateSpeedModifier : memory.m_NextStateSpeedModifier) = modifier;
    return modifier * std::fabs(state.m_Speed) * input.m_Speed;
}

float EvaluateStateMotions(const StateConstant& state, StateMachineOutput& output, BlendTreeWorkspaceSet& set,
                           const ValueArrayConstant* values, const StateMachineInput& input, StateSlot slot)
{
    bool mirror = state.m_Mirror != 0;
    if (state.m_MirrorParameterId != 0)
        ReadBoolParameter(values, input.m_Values, state.m_MirrorParameterId, mirror);
    float cycle = state.m_CycleOffset;
    if (state.m_CycleOffsetParameterId != 0)
        ReadFloatParameter(values, input.m_Values, state.m_CycleOffsetParameterId, cycle);
    cycle = std::clamp(cycle, 0.0f, 1.0f);
    const float half = mirror ? 0.5f : 0.0f;
    const AnimatorStateInfo info = StateInfo(state);

    float duration = 0.0f;
    for (uint32_t m = 0; m < set.m_MotionSetCount; ++m) {
        Playable* playable = GetStatePlayable(output, m, slot);
        for (int32_t i = 0; playable != nullptr && i < playable->GetInputCount(); ++i)
            playable->SetInputWeight(i, 0.0f);
        const BlendTreeConstant* tree = GetStateBlendTree(state, m);
        if (tree == nullptr)
            continue;
        BlendTreeInput& treeInput = *set.m_Inputs[m];
        treeInput.m_Values = values;
        treeInput.m_Inputs = input.m_Values;
        BlendTreeOutput& treeOutput = *set.m_Outputs[m];
        EvaluateBlendTreeMotionSet(*tree, treeInput, treeOutput, *set.m_Memories[m], input.m_Clips);
        for (uint32_t r = 0; playable != nullptr && r < treeOutput.m_LeafCount; ++r) {
            const BlendTreeLeaf& leaf = treeOutput.m_Leaves[r];
            if (leaf.m_ClipIndex == -1)
                break;
            const int32_t ordinal = static_cast<int32_t>(leaf.m_LeafOrdinal);
            playable->SetInputWeight(ordinal, leaf.m_Weight);
            if (AnimationClipPlayable* clip =
                    ordinal < playable->GetInputCount() ? ClipPlayableInput(playable, ordinal) : nullptr) {
                clip->SetSpeed(state.m_Speed * leaf.m_TimeScale);
                clip->SetMirror(mirror != (leaf.m_Mirror != 0));
                clip->SetCycleOffset(cycle + leaf.m_CycleOffset + half);
                clip->SetStateInfo(info);
            }
        }
        // Blended down through the later motion sets that have a motion, by their weights.
        float contribution = treeOutput.m_Duration * input.m_MotionSetWeights[m];
        for (uint32_t k = m + 1; k < set.m_MotionSetCount; ++k)
            if (GetStateBlendTree(state, k) != nullptr)
                contribution *= 1.0f - input.m_MotionSetWeights[k];
        duration += contribution;
    }
    return duration;
}

void UpdateStatePlayback(const ValueArrayConstant* values, const StateConstant& state, const StateMachineInput& input,
                         StateMachineOutput& output, StateMachineMemory& memory, BlendTreeWorkspaceSet& set,
                         StateSlot slot, bool start)
{
    float motion = EvaluateStateMotions(state, output, set, values, input, slot);
    if (motion == 0.0f)
        motion = 1.0f;
    if (slot == kNextStateSlot)
        memory.m_NextStateBaseDuration = motion;
    else
        output.m_CurrentStateMotion = motion;
    const float speed = ComputeStateSpeed(values, state, input, memory, slot);
    const float duration = speed == 0.0f ? kInfinity : motion / std::fabs(speed);
    SlotDuration(memory, slot) = duration;
    const float delta = speed * input.m_DeltaTime / motion;

    GotoStateRequest& request = *input.m_GotoState;
    float& stored = SlotTime(memory, slot);
    float time, before;
    if (memory.m_ActiveGotoState && request.m_StateId == 0) {
        // A transition has just fired: start where it says, plus the time carried over.
        time = request.m_NormalizedTime + request.m_CarriedTime / duration;
        memory.m_ActiveGotoState = false;
        request.m_CarriedTime = 0.0f;
        before = time - delta;
    } else if (start) {
        time = memory.m_NextStatePreviousTime + request.m_CarriedTime / duration;
        request.m_CarriedTime = 0.0f;
        before = time - delta;
    } else {
        time = stored + delta;
        before = stored;
    }

    int32_t& mask = SlotMask(output, slot);
    AnimatorStateInfo info = StateInfo(state);
    info.m_NormalizedTime = time;
    info.m_Length = duration;
    info.m_SpeedMultiplier =
        slot == kCurrentStateSlot ? memory.m_CurrentStateSpeedModifier : memory.m_NextStateSpeedModifier;
    const int32_t pendingMask = input.m_FirstEval == 1 ? kStateMessagesEnter : kStateMessagesUpdate;
    for (uint32_t m = 0; m < set.m_MotionSetCount; ++m) {
        Playable* playable = GetStatePlayable(output, m, slot);
        const int32_t count = playable != nullptr ? playable->GetInputCount() : 0;
        bool weighted = false;
        if (GetStateBlendTree(state, m) != nullptr && count > 1) {
            const PlayablePort* ports = playable->GetNode().m_Inputs.data();
            for (int32_t j = 0; j < count - 1; ++j) {
                const bool inputWeighted = ports[j].weight > 0.0f;
                weighted = weighted || inputWeighted;
                AnimationClipPlayable* clip = AnimationClipPlayable::FromPlayable(ports[j].peer);
                if (clip == nullptr || clip->GetClip() == nullptr)
                    continue;
                if (clip->GetEventFlags() == kStateMessagesNone && inputWeighted)
                    clip->SetEventFlags(pendingMask);
                const float length = GetClipLength(*clip->GetClip());
                clip->SetFootIK(state.m_FootIk != 0);
                // Two sets: the first becomes the previous time.
                clip->SetTime(before * length);
                clip->SetTime(time * length);
                clip->SetStateMachineMemory(&memory);
                clip->SetFirstEvaluationState(input.m_FirstEval);
                clip->SetNoDefaultValues(state.m_NoDefaultValues != 0);
                clip->SetStateInfo(info);
            }
        }
        if (count > 0) {
            if (weighted) {
                playable->SetInputWeight(count - 1, 0.0f);
            } else {
                // Without motion the state holds the last pose.
                playable->SetInputWeight(count - 1, state.m_NoDefaultValues ? 0.0f : 1.0f);
                if (auto* pose = AnimationPlayable::CastPose(playable->GetInput(count - 1)))
                    pose->RequestCapture();
            }
        }
        if (mask == kStateMessagesNone)
            mask = pendingMask;
    }
    stored = time;
    output.m_MotionFlags |= state.m_FootIk;
}

void BindStateClips(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                    const StateMachineMemory& memory, StateSlot slot)
{
    const int32_t index = slot == kCurrentStateSlot ? memory.m_CurrentStateIndex : memory.m_NextStateIndex;
    const StateConstant& state = *constant.m_States[static_cast<uint32_t>(index)].Get();
    for (uint32_t m = 0; m < memory.m_MotionSetCount; ++m) {
        const BlendTreeConstant* tree = GetStateBlendTree(state, m);
        Playable* playable = GetStatePlayable(output, m, slot);
        if (tree == nullptr || playable == nullptr)
            continue;
        const int32_t clipInputs = playable->GetInputCount() - 1;
        int32_t j = 0;
        for (uint32_t n = 0; n < tree->m_NodeCount && j < clipInputs; ++n) {
            const BlendTreeNodeConstant& node = *tree->m_NodeArray[n].Get();
            if (node.m_ClipID == -1)
                continue;
            const int32_t input_index = j++;
            const uint32_t clipIndex = static_cast<uint32_t>(node.m_ClipID);
            const AnimationClip* clip = clipIndex < input.m_Clips.m_Count && input.m_Clips.m_Clips != nullptr
                                            ? input.m_Clips.m_Clips[clipIndex]
                                            : nullptr;
            AnimationClipPlayable* clipPlayable = ClipPlayableInput(playable, input_index);
            if (clip == nullptr || clipPlayable == nullptr)
                continue;
            clipPlayable->SetClip(OverriddenClip(clip, input));
        }
        for (; j < clipInputs; ++j)
            if (AnimationClipPlayable* clipPlayable = ClipPlayableInput(playable, j))
                clipPlayable->SetClip(nullptr);
    }
}

void CleanupAfterTransition(StateMachineOutput& output, StateMachineMemory& memory)
{
    for (uint32_t m = 0; m < output.m_StateMixerCount; ++m) {
        auto* mixer = AnimationPlayable::Cast(output.m_StateMixers[m]);
        if (mixer == nullptr || mixer->GetInputCount() < 3)
            continue;
        auto* a = AnimationPlayable::Cast(mixer->GetInput(0));
        auto* b = AnimationPlayable::Cast(mixer->GetInput(1));
        auto* c = AnimationPlayable::Cast(mixer->GetInput(2));
        if (memory.m_InInterruptedTransition) {
            for (int32_t i = 0; i < 3; ++i)
                AnimationPlayable::DisconnectSilently(mixer, i);
            AnimationPlayable::ConnectSilently(b, mixer, 0, 0);
            AnimationPlayable::ConnectSilently(c, mixer, 0, 1);
            AnimationPlayable::ConnectSilently(a, mixer, 0, 2);
        } else {
            AnimationPlayable::DisconnectSilently(mixer, 0);
            AnimationPlayable::DisconnectSilently(mixer, 1);
            AnimationPlayable::ConnectSilently(b, mixer, 0, 0);
            AnimationPlayable::ConnectSilently(a, mixer, 0, 1);
            for (int32_t i = 0; a != nullptr && i + 1 < a->GetInputCount(); ++i) {
                a->SetInputWeight(i, 0.0f);
                if (AnimationClipPlayable* clip = ClipPlayableInput(a, i))
                    clip->SetClip(nullptr);
            }
        }
        mixer->SetInputWeight(1, 0.0f);
        mixer->SetInputWeight(2, 0.0f);
    }
    memory.m_CleanAfterTransition = false;
    memory.m_InInterruptedTransition = false;
}

namespace {

// A clip's length as the blend tree reads it for the state's duration.
float TreeClipLength(const AnimationClip* clip)
{
    const ClipRuntimeConstant* constant = clip != nullptr ? clip->GetRuntimeConstant() : nullptr;
    return constant != nullptr ? constant->m_StopTime - constant->m_StartTime : 0.0f;
}

const AnimationClip* ListedClip(const ControllerClipList& clips, int32_t index)
{
    return index >= 0 && static_cast<uint32_t>(index) < clips.m_Count && clips.m_Clips != nullptr ? clips.m_Clips[index]
                                                                                                  : nullptr;
}

// Whether every clip input of the state playable is paused: a playing one changes its own
// event records in its frame step, which the general step would set back.
bool ClipsPaused(const Playable* state)
{
    for (const PlayablePort& port : state->GetNode().m_Inputs) {
        const AnimationClipPlayable* clip = AnimationClipPlayable::FromPlayable(port.peer);
        if (clip != nullptr && clip->GetPlayState() != kPlayStatePaused)
            return false;
    }
    return true;
}

// Whether a transition of the list passes its exit time and conditions in this frame; those
// without exit time test only parameters, which have not changed since they last failed.
bool ExitTimeTransitionFires(const OffsetPtr<TransitionConstant>* list, uint32_t count, const StateTimes& times)
{
    for (uint32_t i = 0; i < count; ++i) {
        const TransitionConstant& transition = *list[i].Get();
        if (!transition.m_UsesExitTime)
            continue;
        TransitionTestResult result{false, 0.0f};
        TestTransition(transition, times, result);
        if (result.m_Ok)
            return true;
    }
    return false;
}

} // namespace

void BuildSteadyStatePlan(const StateMachineConstant& constant, const StateMachineInput& input,
                          const StateMachineOutput& output, const StateMachineMemory& memory,
                          const StateMachineWorkspace& workspace, SteadyStatePlan& plan)
{
    plan.memory = nullptr;
    if (constant.m_StateCount == 0 || memory.m_MotionSetCount != 1 || output.m_StateMixerCount != 1 ||
        workspace.m_BlendTrees == nullptr || workspace.m_BlendTrees->m_MotionSetCount != 1 ||
        memory.m_MotionSetAutoWeightArray.IsNull() || input.m_MotionSetWeights == nullptr ||
        input.m_Sender == nullptr || !input.m_Sender->IsValid() || input.m_FirstEval != 2 ||
        input.m_ClipOverrideCount != 0 || memory.m_InTransition || memory.m_InInterruptedTransition ||
        memory.m_InDynamicTransition || memory.m_ActiveGotoState || memory.m_CleanAfterTransition ||
        memory.m_ResetPlayableGraph || output.m_InterruptedThisFrame != 0 || memory.m_CurrentStateIndex < 0 ||
        static_cast<uint32_t>(memory.m_CurrentStateIndex) >= constant.m_StateCount)
        return;
    const StateConstant& state = *constant.m_States[static_cast<uint32_t>(memory.m_CurrentStateIndex)].Get();
    const Playable* mixer = output.m_StateMixers != nullptr ? output.m_StateMixers[0] : nullptr;
    const Playable* current = GetStatePlayable(output, 0, kCurrentStateSlot);
    const Playable* next = GetStatePlayable(output, 0, kNextStateSlot);
    if (mixer == nullptr || current == nullptr || GetStateBlendTree(state, 0) == nullptr ||
        current->GetInputCount() < 2 || !ClipsPaused(current) || (next != nullptr && !ClipsPaused(next)))
        return;
    // The leaves the tree weighted.
    const BlendTreeOutput& tree = *workspace.m_BlendTrees->m_Outputs[0];
    uint32_t leaves = 0;
    for (uint32_t r = 0; r < tree.m_LeafCount && tree.m_Leaves[r].m_ClipIndex != -1; ++r) {
        if (leaves == kSteadyPlanClips)
            return;
        const int32_t index = tree.m_Leaves[r].m_ClipIndex;
        plan.leafClipIndex[leaves] = index;
        plan.leafClips[leaves] = ListedClip(input.m_Clips, index);
        plan.leafLengths[leaves] = TreeClipLength(plan.leafClips[leaves]);
        ++leaves;
    }
    // The clip inputs the step feeds, as it finds them; without a weighted one the state
    // holds the last pose, which asks for a capture every frame.
    const PlayablePort* ports = current->GetNode().m_Inputs.data();
    const int32_t count = current->GetInputCount();
    uint32_t clips = 0;
    bool weighted = false;
    for (int32_t j = 0; j < count - 1; ++j) {
        weighted = weighted || ports[j].weight > 0.0f;
        AnimationClipPlayable* clip = AnimationClipPlayable::FromPlayable(ports[j].peer);
        if (clip == nullptr || clip->GetClip() == nullptr)
            continue;
        if (clips == kSteadyPlanClips)
            return;
        plan.clips[clips] = clip;
        plan.clipAssets[clips] = clip->GetClip();
        ++clips;
    }
    if (!weighted)
        return;
    plan.leafCount = leaves;
    plan.clipCount = clips;
    plan.stateIndex = memory.m_CurrentStateIndex;
    plan.firstEval = input.m_FirstEval;
    plan.mixer = mixer;
    plan.statePlayable = current;
    plan.mixerVersion = mixer->GetInputsVersion();
    plan.stateVersion = current->GetInputsVersion();
    plan.playStateEpoch = GetPlayablePlayStateEpoch();
    plan.clipList = input.m_Clips.m_Clips;
    plan.clipListCount = input.m_Clips.m_Count;
    plan.motionSetWeight = input.m_MotionSetWeights[0];
    plan.motion = output.m_CurrentStateMotion;
    plan.autoWeight = memory.m_MotionSetAutoWeightArray.Get()[0];
    plan.currentMask = output.m_CurrentStateMessageMask;
    plan.nextMask = output.m_NextStateMessageMask;
    plan.memory = &memory;
}

bool RunSteadyStateStep(const SteadyStatePlan& plan, const StateMachineConstant& constant,
                        const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                        const StateMachineWorkspace& workspace)
{
    if (plan.memory != &memory || memory.m_CurrentStateIndex != plan.stateIndex || memory.m_InTransition ||
        memory.m_InInterruptedTransition || memory.m_InDynamicTransition || memory.m_ActiveGotoState ||
        memory.m_CleanAfterTransition || memory.m_ResetPlayableGraph || input.m_FirstEval != plan.firstEval ||
        input.m_Sender == nullptr || input.m_ClipOverrideCount != 0 || input.m_Clips.m_Clips != plan.clipList ||
        input.m_Clips.m_Count != plan.clipListCount || input.m_MotionSetWeights[0] != plan.motionSetWeight ||
        output.m_StateMixerCount != 1 || output.m_StateMixers == nullptr || output.m_StateMixers[0] != plan.mixer ||
        plan.mixer->GetInputsVersion() != plan.mixerVersion ||
        plan.statePlayable->GetInputsVersion() != plan.stateVersion ||
        GetPlayablePlayStateEpoch() != plan.playStateEpoch)
        return false;
    for (uint32_t l = 0; l < plan.leafCount; ++l) {
        const AnimationClip* clip = ListedClip(input.m_Clips, plan.leafClipIndex[l]);
        if (clip != plan.leafClips[l] || TreeClipLength(clip) != plan.leafLengths[l])
            return false;
    }
    for (uint32_t c = 0; c < plan.clipCount; ++c)
        if (plan.clips[c]->GetClip() != plan.clipAssets[c])
            return false;

    // UpdateStatePlayback's arithmetic for the current slot, nothing started.
    const StateConstant& state = *constant.m_States[static_cast<uint32_t>(plan.stateIndex)].Get();
    const float motion = plan.motion;
    const float speed = ComputeStateSpeed(workspace.m_Values, state, input, memory, kCurrentStateSlot);
    const float duration = speed == 0.0f ? kInfinity : motion / std::fabs(speed);
    const float delta = speed * input.m_DeltaTime / motion;
    const float before = memory.m_CurrentStatePreviousTime;
    const float time = before + delta;
    // The transition tests as RunTransitionTests makes them with no transition active.
    const StateTimes times{workspace.m_Values, input.m_Values, time, before};
    if (ExitTimeTransitionFires(constant.m_AnyStateTransitions.Get(), constant.m_AnyStateTransitionCount, times) ||
        ExitTimeTransitionFires(state.m_Transitions.Get(), state.m_TransitionCount, times))
        return false;

    output.m_InterruptedThisFrame = 0;
    output.m_CurrentStateMessageMask = plan.currentMask;
    output.m_NextStateMessageMask = plan.nextMask;
    memory.m_CurrentStateDuration = duration;
    AnimatorStateInfo info = StateInfo(state);
    info.m_NormalizedTime = time;
    info.m_Length = duration;
    info.m_SpeedMultiplier = memory.m_CurrentStateSpeedModifier;
    for (uint32_t c = 0; c < plan.clipCount; ++c) {
        AnimationClipPlayable* clip = plan.clips[c];
        const float length = GetClipLength(*clip->GetClip());
        clip->SetTime(before * length);
        clip->SetTime(time * length);
        clip->SetStateInfo(info);
    }
    memory.m_CurrentStatePreviousTime = time;
    output.m_MotionFlags |= state.m_FootIk;
    memory.m_MotionSetAutoWeightArray.Get()[0] = plan.autoWeight;
    output.m_CurrentStateMotion = motion;
    return true;
}

} // namespace velmora::animation
