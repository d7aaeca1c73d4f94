#include "Runtime/animation/runtime/ControllerConstant.h"

#include <algorithm>

#include "Runtime/animation/runtime/RecordAllocation.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/serialization/transfer/RenamedFieldTable.h"

namespace velmora::animation {

namespace {

const StateMachineConstant* MachineAt(const ControllerConstant& constant, uint32_t i)
{
    return constant.m_StateMachineArray.IsNull() ? nullptr : constant.m_StateMachineArray[i].Get();
}

} // namespace

void ControllerConstantRenames()
{
    RegisterFieldRename("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldRename("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
}

void DestroyControllerConstantArrays(ControllerConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    FreeIfNotNull(constant->m_LayerArray.Get(), alloc);
    FreeIfNotNull(constant->m_StateMachineArray.Get(), alloc);
    DeleteRecord(constant, alloc);
}

ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& alloc)
{
    ControllerMemory* memory = NewRecord<ControllerMemory>(alloc, 8);
    memory->m_StateMachineCount = constant.m_StateMachineCount;
    memory->m_LayerCount = constant.m_LayerCount;
    memory->m_StateMachineMemory.Set(NewArray<OffsetPtr<StateMachineMemory>>(constant.m_StateMachineCount, alloc, 8));
    float* weights = NewArray<float>(constant.m_LayerCount, alloc, 4);
    memory->m_LayerWeights.Set(weights);
    ValueArray* values = CreateValueArray(constant.m_Values.Get(), alloc);
    if (const ValueArray* defaults = constant.m_DefaultValues.Get())
        ValueArrayCopy(*defaults, *values);
    memory->m_Values.Set(values);
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l) {
        const LayerConstant* layer = constant.m_LayerArray[l].Get();
        weights[l] = layer != nullptr ? layer->m_DefaultWeight : 0.0f;
    }
    for (uint32_t s = 0; s < constant.m_StateMachineCount; ++s)
        if (const StateMachineConstant* machine = MachineAt(constant, s))
            memory->m_StateMachineMemory[s].Set(CreateStateMachineMemory(*machine, alloc));
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    OffsetPtr<StateMachineMemory>* machines = memory->m_StateMachineMemory.Get();
    for (uint32_t s = 0; machines != nullptr && s < memory->m_StateMachineCount; ++s)
        DestroyStateMachineMemory(machines[s].Get(), alloc);
    DestroyValueArray(memory->m_Values.Get(), alloc);
    FreeIfNotNull(memory->m_LayerWeights.Get(), alloc);
    FreeIfNotNull(machines, alloc);
    DeleteRecord(memory, alloc);
}

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& alloc)
{
    ControllerWorkspace* workspace = NewRecord<ControllerWorkspace>(alloc);
    const uint32_t count = constant.m_StateMachineCount;
    workspace->m_StateMachineCount = count;
    workspace->m_StateMachineWorkspace = NewArray<StateMachineWorkspace*>(count, alloc, 8);
    workspace->m_StateMachineOutput = NewArray<StateMachineOutput*>(count, alloc, 8);
    uint32_t motionSets = 0;
    for (uint32_t s = 0; s < count; ++s)
        if (const StateMachineConstant* machine = MachineAt(constant, s))
            motionSets = std::max(motionSets, machine->m_MotionSetCount);
    workspace->m_MotionSetWeights = NewArray<float>(motionSets, alloc, 4);
    for (uint32_t s = 0; s < count; ++s) {
        const StateMachineConstant* machine = MachineAt(constant, s);
        if (machine == nullptr)
            continue;
        workspace->m_StateMachineOutput[s] = CreateStateMachineOutput(alloc);
        workspace->m_StateMachineWorkspace[s] =
            CreateStateMachineWorkspace(*machine, LargestBlendTreeSize(*machine), alloc);
    }
    uint32_t bools = 0;
    if (const ValueArrayConstant* values = constant.m_Values.Get())
        for (uint32_t i = 0; i < values->m_Count; ++i)
            if (values->m_ValueArray[i].m_Type == kBoolType || values->m_ValueArray[i].m_Type == kTriggerType)
                ++bools;
    workspace->m_TriggerFlags = NewArray<uint8_t>(bools, alloc, 1);
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    for (uint32_t s = 0; s < workspace->m_StateMachineCount; ++s) {
        DestroyStateMachineOutput(workspace->m_StateMachineOutput[s], alloc);
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[s], alloc);
    }
    FreeIfNotNull(workspace->m_MotionSetWeights, alloc);
    FreeIfNotNull(workspace->m_TriggerFlags, alloc);
    FreeIfNotNull(workspace->m_StateMachineWorkspace, alloc);
    FreeIfNotNull(workspace->m_StateMachineOutput, alloc);
    DeleteRecord(workspace, alloc);
}

ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& alloc)
{
    ControllerInput* input = NewRecord<ControllerInput>(alloc);
    input->m_Speed = 1.0f;
    input->m_LayerCount = constant.m_LayerCount;
    input->m_GotoStateRequests = NewArray<GotoStateRequest>(constant.m_LayerCount, alloc, 4);
    return input;
}

void DestroyControllerInput(ControllerInput* input, memory::Allocator& alloc)
{
    if (input == nullptr)
        return;
    FreeIfNotNull(input->m_GotoStateRequests, alloc);
    DeleteRecord(input, alloc);
}

} // namespace velmora::animation
