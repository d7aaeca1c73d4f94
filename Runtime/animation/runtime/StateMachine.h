// State-machine records of a controller layer: the constants of state machines, states,
// transitions, conditions and selectors, and the memory, workspace and output a machine's
// step works with.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/OffsetPtr.h"

class Playable;

namespace velmora::memory {
class Allocator;
}

namespace velmora::animation {

struct BlendTreeConstant;
struct BlendTreeInput;
struct BlendTreeMemory;
struct BlendTreeOutput;
struct ValueArrayConstant;

enum ConditionMode : uint32_t
{
    kConditionIsTrue = 1,
    kConditionIsFalse = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionEqual = 6,
    kConditionNotEqual = 7,
};

enum
{
    // A destination from this value on is a selector (30000 + selector index).
    kSelectorStateEncoding = 30000,
    kNoDestination = 0xFFFFFFFFu,
    // Behaviour-message masks.
    kStateMessagesEnter = 25,
    kStateMessagesExit = 26,
    kStateMessagesUpdate = 28,
    kStateMessagesNone = 128,
};

struct ConditionConstant
{
    uint32_t m_Mode;
    uint32_t m_ParameterId;
    float m_CompareValue;
    uint32_t m_EventId;
};

struct TransitionConstant
{
    uint32_t m_ConditionCount;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_Conditions;
    uint32_t m_Destination;
    uint32_t m_FullPathID;
    uint32_t m_ID;
    uint32_t m_UserID;
    float m_TransitionDuration;
    float m_TransitionOffset;
    float m_ExitTime;
    uint8_t m_UsesExitTime;
    uint8_t m_DurationInSeconds;
    int32_t m_InterruptingLists;
    uint8_t m_PriorityInterruptionOnly;
    uint8_t m_AllowSelfTarget;
};

struct SelectorTransitionConstant
{
    uint32_t m_Destination;
    uint32_t m_ConditionCount;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_Conditions;
};

struct SelectorConstant
{
    uint32_t m_SelectorTransitionCount;
    OffsetPtr<OffsetPtr<SelectorTransitionConstant>> m_SelectorTransitions;
    uint32_t m_SelectorId;
    uint8_t m_IsEntry;
};

struct StateConstant
{
    uint32_t m_TransitionCount;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_Transitions;
    // Per motion set: index into m_BlendTrees, -1 = no motion.
    uint32_t m_BlendTreeIndexCount;
    OffsetPtr<int32_t> m_BlendTreeIndices;
    uint32_t m_BlendTreeCount;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> m_BlendTrees;
    // m_Ids[2] is the one stored as m_PathID.
    uint32_t m_Ids[3];
    uint32_t m_InfoId;
    uint32_t m_SpeedParameterId;
    uint32_t m_MirrorParameterId;
    uint32_t m_CycleOffsetParameterId;
    float m_Speed;
    float m_CycleOffset;
    uint8_t m_FootIk;
    uint8_t m_NoDefaultValues;
    uint8_t m_InfoFlag;
    uint8_t m_Mirror;
};

struct StateMachineConstant
{
    uint32_t m_StateCount;
    OffsetPtr<OffsetPtr<StateConstant>> m_States;
    uint32_t m_AnyStateTransitionCount;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitions;
    uint32_t m_SelectorCount;
    OffsetPtr<OffsetPtr<SelectorConstant>> m_Selectors;
    uint32_t m_StartState;
    uint32_t m_MotionSetCount;
};

// A script's request to play a state; m_StateId 0 = none.
struct GotoStateRequest
{
    uint32_t m_StateId;
    float m_NormalizedTime;
    float m_TransitionDuration;
    float m_TransitionTime;
    float m_CarriedTime;
    uint8_t m_FixedTime;
};

// The machine's state between frames (also written as a blob).
struct StateMachineMemory
{
    uint32_t m_MotionSetCount;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    int32_t m_CurrentStateIndex;
    int32_t m_NextStateIndex;
    int32_t m_ExitStateIndex;
    int32_t m_TransitionIndex;
    int32_t m_TransitionSourceStateIndex;
    int32_t m_TransitionType;
    float m_CurrentStatePreviousTime;
    float m_NextStatePreviousTime;
    float m_CurrentStateDuration;
    float m_NextStateDuration;
    float m_NextStateBaseDuration;
    float m_ExitStateDuration;
    float m_CurrentStateSpeedModifier;
    float m_NextStateSpeedModifier;
    float m_ExitStateSpeedModifier;
    float m_TransitionStartTime;
    float m_TransitionTime;
    float m_TransitionDuration;
    float m_TransitionOffset;
    bool m_InInterruptedTransition;
    bool m_InTransition;
    bool m_InDynamicTransition;
    bool m_ActiveGotoState;
    bool m_FixedTransition;
    bool m_CleanAfterTransition;
    bool m_ResetPlayableGraph;
};

struct StateMachineOutput
{
    uint8_t m_MotionFlags;
    int32_t m_CurrentStateMessageMask;
    int32_t m_NextStateMessageMask;
    // One state mixer per motion set, attached by the controller playable.
    uint32_t m_StateMixerCount;
    Playable** m_StateMixers;
    uint8_t m_InterruptedThisFrame;
    // The current state's weighted duration of motion (1 without motion) of the last step.
    float m_CurrentStateMotion;
};

// Per motion set: input, output (for the leaf capacity) and memory (for the largest tree).
struct BlendTreeWorkspaceSet
{
    uint32_t m_MotionSetCount;
    BlendTreeInput** m_Inputs;
    BlendTreeOutput** m_Outputs;
    BlendTreeMemory** m_Memories;
};

struct StateMachineWorkspace
{
    BlendTreeWorkspaceSet* m_BlendTrees;
    // Attached by the controller playable.
    const ValueArrayConstant* m_Values;
    uint8_t* m_ConsumedTriggers;
    uint32_t m_LeafCapacity;
};

// The state's blend tree for a motion set, or null.
inline const BlendTreeConstant* GetStateBlendTree(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeIndexCount || state.m_BlendTreeIndices.IsNull())
        return nullptr;
    const int32_t index = state.m_BlendTreeIndices[motionSet];
    if (index < 0 || static_cast<uint32_t>(index) >= state.m_BlendTreeCount || state.m_BlendTrees.IsNull())
        return nullptr;
    return state.m_BlendTrees[static_cast<uint32_t>(index)].Get();
}
// The largest node count of any blend tree of any state in any motion set.
uint32_t LargestBlendTreeSize(const StateMachineConstant& constant);

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& alloc);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& alloc);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity,
                                                   memory::Allocator& alloc);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& alloc);
StateMachineOutput* CreateStateMachineOutput(memory::Allocator& alloc);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& alloc);
// Free the record's three arrays and the record; the elements belong to their owners.
void DestroyStateConstant(StateConstant* state, memory::Allocator& alloc);
void DestroyStateMachineConstant(StateMachineConstant* constant, memory::Allocator& alloc);

// The rename of the state's stored id (m_ID -> m_PathID).
void StateConstantRenames();

} // namespace velmora::animation
