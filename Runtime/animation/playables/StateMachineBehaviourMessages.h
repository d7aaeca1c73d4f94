// The seven state-machine behaviour messages: their script message slots with the lookups
// checking their signatures, and the sending of a message to the behaviours of a state or a
// sub-state machine of a controller playable.
#pragma once

#include <cstdint>

struct AnimatorStateInfo;
struct StateMachineBehaviourSenderRecord;

// Message ids: the bits by which the state machines flag the messages.
enum StateMachineMessageId : int32_t
{
    kStateEnterMessage = 1,
    kStateExitMessage = 2,
    kStateUpdateMessage = 4,
    kStateMoveMessage = 8,
    kStateIKMessage = 16,
    kStateMachineEnterMessage = 32,
    kStateMachineExitMessage = 64,
};

enum
{
    kFirstStateMachineMessageSlot = 22,
};

// Registers slots 22-28 ("OnStateEnter" ... "OnStateMachineExit") with their lookups.
void RegisterStateMachineBehaviourMessages();
// The slot of a message id, -1 for any other id.
int32_t StateMachineMessageSlot(int32_t messageId);

// Both: whether at least one method call finished without a managed exception.
bool SendStateMessage(const StateMachineBehaviourSenderRecord& sender, const AnimatorStateInfo& info,
                      int32_t layerIndex, int32_t messageId);
bool SendStateMachineMessage(const StateMachineBehaviourSenderRecord& sender, uint32_t stateMachineId,
                             int32_t layerIndex, int32_t messageId);
