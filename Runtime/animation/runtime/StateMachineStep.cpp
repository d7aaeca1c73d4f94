#include "Runtime/animation/runtime/StateMachineStep.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/animation/playables/AnimationMixerPlayables.h"
#include "Runtime/animation/runtime/ControllerParameters.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/StatePlayback.h"
#include "Runtime/animation/runtime/ValueArray.h"

namespace velmora::animation {

namespace {

enum TransitionList
{
    kAnyStateList,
    kCurrentStateList,
    kNextStateList,
};

// The list tested in a pass for an interruption source (0 for no active transition).
TransitionList ListOfPass(int32_t source, uint32_t pass)
{
    if (pass == 0)
        return kAnyStateList;
    const bool destinationFirst = source == 2 || source == 4;
    if (pass == 1)
        return destinationFirst ? kNextStateList : kCurrentStateList;
    return source == 3 ? kNextStateList : kCurrentStateList;
}

uint32_t PassCount(const TransitionConstant* active)
{
    if (active == nullptr)
        return 2;
    switch (active->m_InterruptingLists) {
    case 1:
    case 2:
        return 2;
    case 3:
    case 4:
        return 3;
    default:
        return 0;
    }
}

// The pass testing the active transition's own list (kind 0 any-state, 1 from the current
// state, 2 otherwise); -1 when the ordering limits nothing.
int32_t OrderedInterruptionPass(int32_t source, int32_t kind)
{
    if (kind == 0)
        return 0;
    switch (source) {
    case 1:
        return kind == 1 ? 1 : -1;
    case 2:
        return kind == 2 ? 1 : -1;
    case 3:
        return kind == 1 ? 1 : 2;
    case 4:
        return kind == 2 ? 1 : 2;
    default:
        return -1;
    }
}

bool ConditionsHold(const OffsetPtr<ConditionConstant>* conditions, uint32_t count, const ValueArrayConstant* values,
                    const ValueArray* parameters)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!EvaluateCondition(*conditions[i].Get(), values, parameters))
            return false;
    return true;
}

// On the first interruption the pose playable takes the current slot and the old current
// state's playable waits on input 2; every interruption captures the mix anew.
void FreezeInterruptedPose(StateMachineOutput& output, StateMachineMemory& memory)
{
    for (uint32_t m = 0; m < output.m_StateMixerCount; ++m) {
        auto* mixer = AnimationPlayable::Cast(output.m_StateMixers[m]);
        if (mixer == nullptr || mixer->GetInputCount() < 3)
            continue;
        if (!memory.m_InInterruptedTransition) {
            auto* current = AnimationPlayable::Cast(mixer->GetInput(0));
            auto* pose = AnimationPlayable::Cast(mixer->GetInput(2));
            if (auto* posePlayable = AnimationPlayable::CastPose(pose))
                posePlayable->SetStoredFootIK(output.m_MotionFlags != 0);
            AnimationPlayable::DisconnectSilently(mixer, 0);
            AnimationPlayable::DisconnectSilently(mixer, 2);
            AnimationPlayable::ConnectSilently(pose, mixer, 0, 0);
            AnimationPlayable::ConnectSilently(current, mixer, 0, 2);
        }
    }
    memory.m_InInterruptedTransition = true;
    for (uint32_t m = 0; m < output.m_StateMixerCount; ++m) {
        const Playable* mixer = output.m_StateMixers[m];
        if (mixer == nullptr || mixer->GetInputCount() < 1)
            continue;
        if (auto* pose = AnimationPlayable::CastPose(mixer->GetInput(0)))
            pose->RequestCapture();
    }
}

void SetMixerWeights(const StateMachineOutput& output, uint32_t motionSet, float current, float next)
{
    if (motionSet >= output.m_StateMixerCount || output.m_StateMixers[motionSet] == nullptr)
        return;
    output.m_StateMixers[motionSet]->SetInputWeight(0, current);
    output.m_StateMixers[motionSet]->SetInputWeight(1, next);
}

const StateConstant& StateAt(const StateMachineConstant& constant, int32_t index)
{
    return *constant.m_States[static_cast<uint32_t>(index)].Get();
}

struct StepContext
{
    const StateMachineConstant& constant;
    const StateMachineInput& input;
    StateMachineOutput& output;
    StateMachineMemory& memory;
    StateMachineWorkspace& workspace;
    float currentTimeBefore;
};

// Runs the passes the active transition allows. Returns false when the sender failed.
bool RunTransitionTests(StepContext& step, bool& fired, float& overshoot)
{
    const StateMachineConstant& constant = step.constant;
    StateMachineMemory& memory = step.memory;
    const TransitionConstant* active = GetActiveTransition(constant, memory);
    const uint32_t passes = PassCount(active);
    const int32_t source = active != nullptr ? active->m_InterruptingLists : 0;
    const bool wasInTransition = memory.m_InTransition;

    int32_t kind = 2;
    uint32_t limit = 0xFFFFFFFFu;
    if (wasInTransition && active != nullptr && active->m_PriorityInterruptionOnly) {
        kind = memory.m_TransitionSourceStateIndex == -1                           ? 0
               : memory.m_TransitionSourceStateIndex == memory.m_CurrentStateIndex ? 1
                                                                                   : 2;
        limit = static_cast<uint32_t>(OrderedInterruptionPass(source, kind));
    }
    const int32_t activeIndex = memory.m_TransitionIndex;

    for (uint32_t pass = 0; pass < passes; ++pass) {
        const TransitionList list = ListOfPass(source, pass);
        const OffsetPtr<TransitionConstant>* transitions = nullptr;
        uint32_t count = 0;
        StateTimes times{step.workspace.m_Values, step.input.m_Values, memory.m_CurrentStatePreviousTime,
                         step.currentTimeBefore};
        int32_t sourceIndex = -1;
        if (list == kAnyStateList) {
            transitions = constant.m_AnyStateTransitions.Get();
            count = constant.m_AnyStateTransitionCount;
        } else {
            const int32_t state = list == kCurrentStateList ? memory.m_CurrentStateIndex : memory.m_NextStateIndex;
            transitions = StateAt(constant, state).m_Transitions.Get();
            count = StateAt(constant, state).m_TransitionCount;
            sourceIndex = state;
            if (list == kNextStateList) {
                times.m_Now = memory.m_NextStatePreviousTime;
                times.m_Before = memory.m_NextStatePreviousTime -
                                 step.input.m_DeltaTime * step.input.m_Speed / memory.m_NextStateDuration;
            }
        }
        if (pass > limit)
            count = 0;
        else if (pass == limit && kind != 2)
            count = std::min(count, static_cast<uint32_t>(std::max(activeIndex, 0)));

        TransitionTestResult result{false, 0.0f};
        const bool passFired = count > 0 && TestTransitions(transitions, count, times, result, constant, step.input,
                                                            step.output, memory, step.workspace, sourceIndex);
        if (HasSenderFailed(step.input))
            return false;
        step.output.m_InterruptedThisFrame = wasInTransition && passFired;
        if (passFired) {
            fired = true;
            overshoot = result.m_Overshoot;
        }
        if (passFired || memory.m_InDynamicTransition)
            break;
    }
    return true;
}

void AdvanceTransition(StepContext& step, bool fired, bool started, float overshoot)
{
    const StateMachineConstant& constant = step.constant;
    const StateMachineInput& input = step.input;
    StateMachineOutput& output = step.output;
    StateMachineMemory& memory = step.memory;
    const uint32_t motionSets = memory.m_MotionSetCount;
    const bool begun = fired || started;

    if (begun || memory.m_ResetPlayableGraph)
        BindStateClips(constant, input, output, memory, kNextStateSlot);
    const TransitionConstant* active = GetActiveTransition(constant, memory);
    const bool fixed = memory.m_FixedTransition || (active != nullptr && active->m_DurationInSeconds);
    float base = fixed ? 1.0f : memory.m_CurrentStateDuration;
    if (base == 0.0f)
        base = 1.0f;
    const float timeStep = fired ? 0.0f : input.m_DeltaTime * input.m_Speed / base;
    float scale = 1.0f;
    if (fixed && !std::isinf(memory.m_CurrentStateDuration))
        scale = memory.m_CurrentStateDuration;
    const float scaledOvershoot = overshoot * scale;
    memory.m_TransitionTime +=
        memory.m_TransitionDuration == 0.0f ? 1.0f : (timeStep + scaledOvershoot) / memory.m_TransitionDuration;
    const float w = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);

    const StateConstant& next = StateAt(constant, memory.m_NextStateIndex);
    UpdateStatePlayback(step.workspace.m_Values, next, input, output, memory, *step.workspace.m_BlendTrees,
                        kNextStateSlot, begun && memory.m_InDynamicTransition);
    output.m_MotionFlags |= next.m_FootIk;
    if (begun)
        SetSlotMessageMask(output, motionSets, kNextStateSlot, kStateMessagesEnter);

    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    for (uint32_t m = 0; m < motionSets; ++m) {
        const bool c = CountWeightedInputs(output, memory, m, kCurrentStateSlot) > 0;
        const bool n = CountWeightedInputs(output, memory, m, kNextStateSlot) > 0;
        if (!c && n) {
            autoWeights[m] = w;
            SetMixerWeights(output, m, 0.0f, 1.0f);
        } else if (c && !n) {
            autoWeights[m] = 1.0f - w;
            SetMixerWeights(output, m, 1.0f, 0.0f);
        } else {
            SetMixerWeights(output, m, 1.0f - w, w);
        }
    }

    if (memory.m_TransitionTime >= 1.0f) {
        memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
        memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
        output.m_CurrentStateMessageMask = kStateMessagesExit;
        SetSlotMessageMask(output, motionSets, kCurrentStateSlot, kStateMessagesExit);
        memory.m_InTransition = false;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionOffset = 0.0f;
        memory.m_InDynamicTransition = false;
        memory.m_TransitionIndex = -1;
        memory.m_TransitionSourceStateIndex = -1;
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
        // The playables swap at the start of the next step.
        memory.m_CleanAfterTransition = true;
    }
}

} // namespace

bool HasSenderFailed(const StateMachineInput& input)
{
    return input.m_Sender != nullptr && !input.m_Sender->IsValid();
}

int32_t FindStateById(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.m_StateCount; ++i) {
        const StateConstant& state = *constant.m_States[i].Get();
        if (state.m_Ids[2] == id || state.m_Ids[1] == id || state.m_Ids[0] == id)
            return static_cast<int32_t>(i);
    }
    return -1;
}

const TransitionConstant* GetActiveTransition(const StateMachineConstant& constant, const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex == -1)
        return nullptr;
    const uint32_t index = static_cast<uint32_t>(memory.m_TransitionIndex);
    if (memory.m_TransitionSourceStateIndex == -1)
        return constant.m_AnyStateTransitions[index].Get();
    return StateAt(constant, memory.m_TransitionSourceStateIndex).m_Transitions[index].Get();
}

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* constant, const ValueArray* values)
{
    const uint32_t mode = condition.m_Mode;
    const ValueConstant* entry = FindParameter(constant, condition.m_ParameterId);
    if (entry == nullptr || values == nullptr)
        return false;
    switch (entry->m_Type) {
    case kBoolType:
    case kTriggerType: {
        const bool set = values->m_BoolValues[entry->m_Index] != 0;
        return (mode == kConditionIsTrue && set) || (mode == kConditionIsFalse && !set);
    }
    case kIntType:
    case kFloatType: {
        const bool isInt = entry->m_Type == kIntType;
        const float value =
            isInt ? static_cast<float>(values->m_IntValues[entry->m_Index]) : values->m_FloatValues[entry->m_Index];
        switch (mode) {
        case kConditionGreater:
            return value > condition.m_CompareValue;
        case kConditionLess:
            return value < condition.m_CompareValue;
        case kConditionEqual:
            return isInt && value == condition.m_CompareValue;
        case kConditionNotEqual:
            return isInt && value != condition.m_CompareValue;
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

void TestTransition(const TransitionConstant& transition, const StateTimes& times, TransitionTestResult& result)
{
    result.m_Ok = false;
    result.m_Overshoot = 0.0f;
    if (!transition.m_UsesExitTime) {
        result.m_Ok = transition.m_ConditionCount > 0;
    } else {
        const float e = transition.m_ExitTime;
        const float b = times.m_Before;
        const float n = times.m_Now;
        if (e > 1.0f) {
            if (b < e && e <= n) {
                result.m_Ok = true;
                result.m_Overshoot = n - e;
            }
        } else {
            // The exit time comes back in every cycle.
            const float kb = std::trunc(b);
            const float kn = std::trunc(n);
            if (b - kb < e && e <= n - kb) {
                result.m_Ok = true;
                result.m_Overshoot = n - kb - e;
            } else if (kb != kn && b - kn < e && e <= n - kn) {
                result.m_Ok = true;
                result.m_Overshoot = n - kn - e;
            }
        }
    }
    if (result.m_Ok)
        result.m_Ok = ConditionsHold(transition.m_Conditions.Get(), transition.m_ConditionCount, times.m_Constant,
                                     times.m_Values);
}

bool TestTransitions(const OffsetPtr<TransitionConstant>* list, uint32_t count, const StateTimes& times,
                     TransitionTestResult& result, const StateMachineConstant& constant, const StateMachineInput& input,
                     StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                     int32_t sourceIndex)
{
    for (uint32_t i = 0; i < count; ++i) {
        const TransitionConstant& transition = *list[i].Get();
        TestTransition(transition, times, result);
        if (!result.m_Ok)
            continue;
        if (!transition.m_AllowSelfTarget && !memory.m_InTransition &&
            transition.m_Destination == static_cast<uint32_t>(memory.m_CurrentStateIndex)) {
            result.m_Ok = false;
            continue;
        }
        ConsumeTriggers(transition.m_Conditions.Get(), transition.m_ConditionCount, times.m_Constant, workspace);
        memory.m_InTransition = true;
        memory.m_TransitionType = 1;
        memory.m_NextStateIndex = static_cast<int32_t>(ResolveDestination(
            constant, times.m_Constant, times.m_Values, transition.m_Destination, input, memory, workspace));
        if (HasSenderFailed(input))
            return false;
        memory.m_TransitionIndex = static_cast<int32_t>(i);
        memory.m_TransitionSourceStateIndex = sourceIndex;
        memory.m_TransitionDuration = transition.m_TransitionDuration;
        memory.m_TransitionOffset = transition.m_TransitionOffset;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionStartTime = transition.m_UsesExitTime ? transition.m_ExitTime : times.m_Now;
        // A request for state 0 tells the destination's first update where to start.
        memory.m_ActiveGotoState = true;
        GotoStateRequest& request = *input.m_GotoState;
        request.m_StateId = 0;
        request.m_NormalizedTime = transition.m_TransitionOffset;
        request.m_CarriedTime =
            std::isinf(memory.m_CurrentStateDuration) ? 0.0f : result.m_Overshoot * memory.m_CurrentStateDuration;
        memory.m_FixedTransition = transition.m_DurationInSeconds;
        output.m_NextStateMessageMask = kStateMessagesEnter;
        return true;
    }
    return false;
}

uint32_t ResolveDestination(const StateMachineConstant& constant, const ValueArrayConstant* values,
                            const ValueArray* parameters, uint32_t destination, const StateMachineInput& input,
                            StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    // Selectors pointing at each other would loop: no chain is longer than the selectors.
    for (uint32_t hops = 0;; ++hops) {
        if (HasSenderFailed(input) || destination == kNoDestination)
            return 0;
        if (destination < kSelectorStateEncoding)
            return destination;
        const uint32_t index = destination - kSelectorStateEncoding;
        if (hops >= constant.m_SelectorCount || index >= constant.m_SelectorCount)
            return 0;
        const SelectorConstant& selector = *constant.m_Selectors[index].Get();
        memory.m_TransitionType |= selector.m_IsEntry ? 2 : 4;
        if (input.m_Sender != nullptr && input.m_Sender->HasStateMachineBehaviours()) {
            input.m_Sender->SendStateMachineMessage(selector.m_IsEntry ? "OnStateMachineEnter" : "OnStateMachineExit",
                                                    selector.m_SelectorId, input.m_LayerIndex);
            if (HasSenderFailed(input))
                return 0;
        }
        bool found = false;
        for (uint32_t t = 0; t < selector.m_SelectorTransitionCount && !found; ++t) {
            const SelectorTransitionConstant& transition = *selector.m_SelectorTransitions[t].Get();
            if (!ConditionsHold(transition.m_Conditions.Get(), transition.m_ConditionCount, values, parameters))
                continue;
            ConsumeTriggers(transition.m_Conditions.Get(), transition.m_ConditionCount, values, workspace);
            destination = transition.m_Destination;
            found = true;
        }
        if (!found)
            return 0;
    }
}

void ConsumeTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count, const ValueArrayConstant* values,
                     StateMachineWorkspace& workspace)
{
    if (workspace.m_ConsumedTriggers == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const ConditionConstant& condition = *conditions[i].Get();
        if (condition.m_Mode != kConditionIsTrue)
            continue;
        const ValueConstant* entry = FindParameter(values, condition.m_ParameterId);
        if (entry != nullptr && entry->m_Type == kTriggerType)
            workspace.m_ConsumedTriggers[entry->m_Index] = 1;
    }
}

void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    output.m_InterruptedThisFrame = 0;
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    if (constant.m_StateCount == 0) {
        for (uint32_t m = 0; m < constant.m_MotionSetCount && autoWeights != nullptr; ++m)
            autoWeights[m] = 0.0f;
        return;
    }
    const uint32_t motionSets = memory.m_MotionSetCount;
    const ValueArrayConstant* values = workspace.m_Values;
    output.m_CurrentStateMessageMask = kStateMessagesNone;
    output.m_NextStateMessageMask = kStateMessagesNone;
    ClearMessageMasks(output, motionSets);

    if (memory.m_CleanAfterTransition)
        CleanupAfterTransition(output, memory);
    if (CountWeightedInputs(output, memory, 0, kCurrentStateSlot) == 0 || memory.m_ResetPlayableGraph)
        BindStateClips(constant, input, output, memory, kCurrentStateSlot);
    for (uint32_t m = 0; m < motionSets; ++m)
        SetMixerWeights(output, m, 1.0f, 0.0f);

    StepContext step{constant, input, output, memory, workspace, memory.m_CurrentStatePreviousTime};
    const StateConstant& current = StateAt(constant, memory.m_CurrentStateIndex);
    if (memory.m_InInterruptedTransition) {
        // The current slot shows the frozen pose: only its speed and duration follow.
        const float speed = ComputeStateSpeed(values, current, input, memory, kCurrentStateSlot);
        memory.m_CurrentStateDuration =
            speed == 0.0f ? std::numeric_limits<float>::infinity() : memory.m_NextStateBaseDuration / std::fabs(speed);
    } else {
        UpdateStatePlayback(values, current, input, output, memory, *workspace.m_BlendTrees, kCurrentStateSlot, false);
    }
    for (uint32_t m = 0; m < motionSets; ++m)
        autoWeights[m] = CountWeightedInputs(output, memory, m, kCurrentStateSlot) > 0 ? 1.0f : 0.0f;

    bool started = false;
    if (memory.m_ActiveGotoState) {
        const GotoStateRequest& request = *input.m_GotoState;
        const int32_t target = FindStateById(constant, request.m_StateId);
        if (target >= 0) {
            const bool wasInTransition = memory.m_InTransition;
            memory.m_ActiveGotoState = false;
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_NextStateIndex = target;
            memory.m_InTransition = true;
            memory.m_InDynamicTransition = true;
            memory.m_TransitionIndex = -1;
            memory.m_TransitionDuration = request.m_TransitionDuration;
            memory.m_TransitionOffset = request.m_NormalizedTime;
            memory.m_TransitionStartTime = memory.m_CurrentStatePreviousTime;
            memory.m_TransitionTime = request.m_TransitionTime;
            memory.m_FixedTransition = request.m_FixedTime;
            memory.m_NextStatePreviousTime = request.m_NormalizedTime + request.m_TransitionTime;
            output.m_InterruptedThisFrame = wasInTransition;
            output.m_NextStateMessageMask = kStateMessagesEnter;
            started = true;
        }
    }
    if (input.m_Sender == nullptr)
        return;

    bool fired = false;
    float overshoot = 0.0f;
    if (!started && !memory.m_InDynamicTransition && !RunTransitionTests(step, fired, overshoot))
        return;
    if (output.m_InterruptedThisFrame)
        FreezeInterruptedPose(output, memory);
    if (!memory.m_InTransition)
        return;
    AdvanceTransition(step, fired, started, overshoot);
}

} // namespace velmora::animation
