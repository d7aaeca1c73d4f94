#include "Runtime/animation/runtime/StateMachine.h"

#include <algorithm>

#include "Runtime/animation/runtime/BlendTree.h"
#include "Runtime/animation/runtime/RecordAllocation.h"
#include "Runtime/serialization/transfer/RenamedFieldTable.h"

namespace velmora::animation {

uint32_t LargestBlendTreeSize(const StateMachineConstant& constant)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < constant.m_StateCount; ++s) {
        const StateConstant* state = constant.m_States[s].Get();
        if (state == nullptr)
            continue;
        for (uint32_t m = 0; m < constant.m_MotionSetCount; ++m)
            if (const BlendTreeConstant* tree = GetStateBlendTree(*state, m))
                largest = std::max(largest, tree->m_NodeCount);
    }
    return largest;
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& alloc)
{
    StateMachineMemory* memory = NewRecord<StateMachineMemory>(alloc, 8);
    memory->m_MotionSetCount = constant.m_MotionSetCount;
    memory->m_MotionSetAutoWeightArray.Set(NewArray<float>(constant.m_MotionSetCount, alloc, 4));
    memory->m_CurrentStateIndex = static_cast<int32_t>(constant.m_StartState);
    memory->m_TransitionIndex = -1;
    memory->m_TransitionSourceStateIndex = -1;
    memory->m_TransitionType = 1;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    FreeIfNotNull(memory->m_MotionSetAutoWeightArray.Get(), alloc);
    DeleteRecord(memory, alloc);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity,
                                                   memory::Allocator& alloc)
{
    StateMachineWorkspace* workspace = NewRecord<StateMachineWorkspace>(alloc);
    workspace->m_LeafCapacity = leafCapacity;
    const uint32_t nodes = LargestBlendTreeSize(constant);
    const uint32_t sets = constant.m_MotionSetCount;
    BlendTreeWorkspaceSet* set = NewRecord<BlendTreeWorkspaceSet>(alloc);
    set->m_MotionSetCount = sets;
    set->m_Inputs = NewArray<BlendTreeInput*>(sets, alloc, 8);
    set->m_Outputs = NewArray<BlendTreeOutput*>(sets, alloc, 8);
    set->m_Memories = NewArray<BlendTreeMemory*>(sets, alloc, 8);
    for (uint32_t m = 0; m < sets; ++m) {
        set->m_Inputs[m] = CreateBlendTreeInput(alloc);
        set->m_Outputs[m] = CreateBlendTreeOutput(leafCapacity, alloc);
        set->m_Memories[m] = CreateBlendTreeMemory(nodes, alloc);
    }
    workspace->m_BlendTrees = set;
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    if (BlendTreeWorkspaceSet* set = workspace->m_BlendTrees) {
        for (uint32_t m = 0; m < set->m_MotionSetCount; ++m) {
            DestroyBlendTreeInput(set->m_Inputs[m], alloc);
            DestroyBlendTreeOutput(set->m_Outputs[m], alloc);
            DestroyBlendTreeMemory(set->m_Memories[m], alloc);
        }
        FreeIfNotNull(set->m_Inputs, alloc);
        FreeIfNotNull(set->m_Outputs, alloc);
        FreeIfNotNull(set->m_Memories, alloc);
        DeleteRecord(set, alloc);
    }
    DeleteRecord(workspace, alloc);
}

StateMachineOutput* CreateStateMachineOutput(memory::Allocator& alloc)
{
    StateMachineOutput* output = NewRecord<StateMachineOutput>(alloc);
    output->m_CurrentStateMessageMask = kStateMessagesNone;
    output->m_NextStateMessageMask = kStateMessagesNone;
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& alloc)
{
    DeleteRecord(output, alloc);
}

void DestroyStateConstant(StateConstant* state, memory::Allocator& alloc)
{
    if (state == nullptr)
        return;
    FreeIfNotNull(state->m_Transitions.Get(), alloc);
    FreeIfNotNull(state->m_BlendTreeIndices.Get(), alloc);
    FreeIfNotNull(state->m_BlendTrees.Get(), alloc);
    DeleteRecord(state, alloc);
}

void DestroyStateMachineConstant(StateMachineConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    FreeIfNotNull(constant->m_States.Get(), alloc);
    FreeIfNotNull(constant->m_AnyStateTransitions.Get(), alloc);
    FreeIfNotNull(constant->m_Selectors.Get(), alloc);
    DeleteRecord(constant, alloc);
}

void StateConstantRenames()
{
    RegisterFieldRename("StateConstant", "m_ID", "m_PathID");
}

} // namespace velmora::animation
