// Controller records: the constant of an animator controller (layers, state machines,
// parameters and their defaults) and the memory, workspace and input its evaluation keeps.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/OffsetPtr.h"

namespace velmora::memory {
class Allocator;
}

namespace velmora::animation {

struct GotoStateRequest;
struct StateMachineConstant;
struct StateMachineMemory;
struct StateMachineOutput;
struct StateMachineWorkspace;
struct ValueArray;
struct ValueArrayConstant;

enum LayerBlendingMode : uint32_t
{
    kLayerBlendingOverride = 0,
    kLayerBlendingAdditive = 1,
};

struct LayerConstant
{
    uint32_t m_StateMachineIndex;
    // 0 for the layer owning its state machine; synchronised layers have their own set.
    uint32_t m_MotionSetIndex;
    human::HumanPoseMask m_BodyMask;
    uint32_t m_BlendingMode;
    float m_DefaultWeight;
    bool m_IKPass;
    // A synchronised layer's weight drives the shared machine's timing.
    bool m_SyncedTiming;
};

struct ControllerConstant
{
    uint32_t m_LayerCount;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount;
    OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;
};

// The controller's state between frames (also written as a blob).
struct ControllerMemory
{
    uint32_t m_StateMachineCount;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    uint32_t m_FirstEval;
    bool m_InPlayback;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspace;
    StateMachineOutput** m_StateMachineOutput;
    // One byte per bool slot of the parameters, null when there are none.
    uint8_t* m_TriggerFlags;
    uint32_t m_StateMachineCount;
    // One per motion set of the machine with the most, null when none has any.
    float* m_MotionSetWeights;
};

struct ControllerInput
{
    float m_Speed;
    uint64_t m_Reserved[2];
    // One per layer.
    uint32_t m_LayerCount;
    GotoStateRequest* m_GotoStateRequests;
};

// The renames of the layer fields (m_HumanLayerCount, m_HumanLayerArray).
void ControllerConstantRenames();

// Frees the layer and state-machine pointer arrays, then the record.
void DestroyControllerConstantArrays(ControllerConstant* constant, memory::Allocator& alloc);

ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& alloc);
// For a memory made by CreateControllerMemory; one compacted into a blob is freed whole.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& alloc);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& alloc);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& alloc);
ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& alloc);
void DestroyControllerInput(ControllerInput* input, memory::Allocator& alloc);

} // namespace velmora::animation
