// The per-frame step of a controller layer's state machine: script requests, transition
// tests with their conditions, triggers and interruptions, selectors of sub-state machines,
// and the progress of a transition between the current and the next state.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/OffsetPtr.h"

namespace velmora::animation {

struct ConditionConstant;
struct StateMachineConstant;
struct StateMachineInput;
struct StateMachineMemory;
struct StateMachineOutput;
struct StateMachineWorkspace;
struct TransitionConstant;
struct ValueArray;
struct ValueArrayConstant;

// The source state's normalised time now and before this frame's update.
struct StateTimes
{
    const ValueArrayConstant* m_Constant;
    const ValueArray* m_Values;
    float m_Now;
    float m_Before;
};

struct TransitionTestResult
{
    bool m_Ok;
    // Normalised time by which the exit time was passed.
    float m_Overshoot;
};

void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);
bool HasSenderFailed(const StateMachineInput& input);
// The first state one of whose ids (third, second, first) is id; -1 when none.
int32_t FindStateById(const StateMachineConstant& constant, uint32_t id);
const TransitionConstant* GetActiveTransition(const StateMachineConstant& constant, const StateMachineMemory& memory);
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* constant,
                       const ValueArray* values);
void TestTransition(const TransitionConstant& transition, const StateTimes& times, TransitionTestResult& result);
// Tests the first count transitions of a list in order and fires the first that passes.
bool TestTransitions(const OffsetPtr<TransitionConstant>* list, uint32_t count, const StateTimes& times,
                     TransitionTestResult& result, const StateMachineConstant& constant, const StateMachineInput& input,
                     StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                     int32_t sourceIndex);
// Follows selectors to a state index (0 when none holds, the destination is none, or the
// selectors loop).
uint32_t ResolveDestination(const StateMachineConstant& constant, const ValueArrayConstant* values,
                            const ValueArray* parameters, uint32_t destination, const StateMachineInput& input,
                            StateMachineMemory& memory, StateMachineWorkspace& workspace);
// Marks the triggers the conditions test as set in the consumed-trigger buffer.
void ConsumeTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count, const ValueArrayConstant* values,
                     StateMachineWorkspace& workspace);

} // namespace velmora::animation
