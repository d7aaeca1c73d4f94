// Playing the states of a controller layer's state machine: a state's speed and blend-tree
// weights handed to the clip playables of its state playables, its normalised time, the
// binding of its clips, and the swap of the playables after a transition.
#pragma once

#include <cstdint>

#include "Runtime/animation/director/Playable.h"
#include "Runtime/animation/runtime/BlendTree.h"
#include "Runtime/animation/runtime/StateMachine.h"

class AnimationClip;
class AnimationClipPlayable;

namespace velmora::animation {

struct BlendTreeWorkspaceSet;
struct GotoStateRequest;
struct StateConstant;
struct StateMachineConstant;
struct StateMachineMemory;
struct StateMachineOutput;
struct ValueArray;
struct ValueArrayConstant;

// The slot value selects the memory fields and the state mixer input (slot XOR 1).
enum StateSlot : uint32_t
{
    kNextStateSlot = 0,
    kCurrentStateSlot = 1,
};

// A clip of the controller played in place of another (instance ids).
struct ClipOverridePair
{
    int32_t m_OriginalInstanceID;
    int32_t m_ReplacementInstanceID;
};

// Where the step sends the behaviour messages of sub-state machines.
class IStateMachineBehaviourSender
{
public:
    virtual ~IStateMachineBehaviourSender() = default;
    // False once the behaviours destroyed what they animate: the step stops at once.
    virtual bool IsValid() const = 0;
    virtual bool HasStateMachineBehaviours() const = 0;
    // "OnStateMachineEnter" or "OnStateMachineExit" for a sub-state machine on a layer.
    virtual void SendStateMachineMessage(const char* message, uint32_t stateMachineId, int32_t layerIndex) = 0;
};

// Filled by the controller playable for every call of the step.
struct StateMachineInput
{
    float m_DeltaTime = 0.0f;
    const ClipOverridePair* m_ClipOverrides = nullptr;
    uint32_t m_ClipOverrideCount = 0;
    ControllerClipList m_Clips{nullptr, 0};
    float m_Speed = 1.0f;
    const ValueArray* m_Values = nullptr;
    // One per motion set of the machine.
    const float* m_MotionSetWeights = nullptr;
    // The machine's own layer's request (never null).
    GotoStateRequest* m_GotoState = nullptr;
    int32_t m_FirstEval = 0;
    IStateMachineBehaviourSender* m_Sender = nullptr;
    int32_t m_LayerIndex = 0;
};

// The slot's state playable of motion set i, or null.
inline Playable* GetStatePlayable(const StateMachineOutput& output, uint32_t motionSet, StateSlot slot)
{
    if (motionSet >= output.m_StateMixerCount || output.m_StateMixers == nullptr)
        return nullptr;
    const Playable* mixer = output.m_StateMixers[motionSet];
    return mixer != nullptr ? mixer->GetInput(static_cast<int32_t>(slot ^ 1u)) : nullptr;
}
// Inputs of the slot's state playable with a weight other than 0 (1 for the current slot of
// an interrupted transition; 0 without a state playable).
uint32_t CountWeightedInputs(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet,
                             StateSlot slot);
// Every input of the slot's state playables gets mask when weighted, else no message (128).
void SetSlotMessageMask(const StateMachineOutput& output, uint32_t motionSetCount, StateSlot slot, int32_t mask);
// Every input of both slots' state playables gets no message (128).
void ClearMessageMasks(const StateMachineOutput& output, uint32_t motionSetCount);

float ComputeStateSpeed(const ValueArrayConstant* values, const StateConstant& state, const StateMachineInput& input,
                        StateMachineMemory& memory, StateSlot slot);
// Weights the clip inputs of the slot's state playables by the state's trees; the state's
// weighted duration in seconds (0 without motion).
float EvaluateStateMotions(const StateConstant& state, StateMachineOutput& output, BlendTreeWorkspaceSet& set,
                           const ValueArrayConstant* values, const StateMachineInput& input, StateSlot slot);
// Advances the slot's state and feeds its clip playables; start: a script request started it.
void UpdateStatePlayback(const ValueArrayConstant* values, const StateConstant& state, const StateMachineInput& input,
                         StateMachineOutput& output, StateMachineMemory& memory, BlendTreeWorkspaceSet& set,
                         StateSlot slot, bool start);
// Sets the clips of the slot's state's leaves (overrides applied) on their clip inputs.
void BindStateClips(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                    const StateMachineMemory& memory, StateSlot slot);
// After a transition: the next state's playable becomes the current one.
void CleanupAfterTransition(StateMachineOutput& output, StateMachineMemory& memory);

// At most this many clip inputs (and blend-tree leaves) in a state the steady step repeats.
constexpr uint32_t kSteadyPlanClips = 8;

// What a machine's step left when it ended in one state of one motion set, with no
// transition begun or in progress, the clips paused and the engine's own values on every
// node: the step of the next frame, while nothing it read has changed (the parameters are
// compared by the caller), only moves the state's time on, which RunSteadyStateStep does with
// the same arithmetic. Kept per machine in the controller playable, one block per Animator.
struct SteadyStatePlan
{
    // Null: no plan.
    const StateMachineMemory* memory = nullptr;
    int32_t stateIndex = -1;
    int32_t firstEval = 0;
    const Playable* mixer = nullptr;
    const Playable* statePlayable = nullptr;
    uint32_t mixerVersion = 0;
    uint32_t stateVersion = 0;
    uint64_t playStateEpoch = 0;
    const AnimationClip* const* clipList = nullptr;
    uint32_t clipListCount = 0;
    float motionSetWeight = 0.0f;
    float motion = 1.0f;
    float autoWeight = 0.0f;
    int32_t currentMask = 0;
    int32_t nextMask = 0;
    // The controller's clips the tree's weighted leaves read, with the lengths it read.
    uint32_t leafCount = 0;
    int32_t leafClipIndex[kSteadyPlanClips];
    const AnimationClip* leafClips[kSteadyPlanClips];
    float leafLengths[kSteadyPlanClips];
    // The clip inputs of the state playable that have a clip, in input order.
    uint32_t clipCount = 0;
    AnimationClipPlayable* clips[kSteadyPlanClips];
    const AnimationClip* clipAssets[kSteadyPlanClips];
};

// After a general step of the machine: the plan, or none (memory null) when the case does
// not hold.
void BuildSteadyStatePlan(const StateMachineConstant& constant, const StateMachineInput& input,
                          const StateMachineOutput& output, const StateMachineMemory& memory,
                          const StateMachineWorkspace& workspace, SteadyStatePlan& plan);
// The step of a machine with a plan whose parameters have not changed since it was made:
// false, nothing changed, when anything else the plan relies on did or an exit time comes
// within this frame (the general step then runs).
bool RunSteadyStateStep(const SteadyStatePlan& plan, const StateMachineConstant& constant,
                        const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                        const StateMachineWorkspace& workspace);

} // namespace velmora::animation
