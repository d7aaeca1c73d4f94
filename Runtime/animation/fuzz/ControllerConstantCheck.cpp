// Overwrites the indexes of a controller constant (layers' machines and motion sets, start
// states, transition and selector destinations, blend-tree indexes and children, parameter
// slots and types) with arbitrary values, checks it as a controller does when it takes a
// constant, and steps every state machine of a constant that passes. Input layout: records
// of 5 bytes, a field selector then a little-endian uint32 value.
#include <cstdint>
#include <cstring>

#include "Runtime/animation/RuntimeAnimatorController.h"
#include "Runtime/animation/runtime/BlendTree.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/RecordAllocation.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/StateMachineStep.h"
#include "Runtime/animation/runtime/StatePlayback.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/testing/StateMachineFixtures.h"
#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

using namespace velmora::animation;
using namespace velmora::animation::testing;
using velmora::OffsetPtr;

namespace {

StateMachineDesc MachineDesc()
{
    StateMachineDesc machine;
    StateDesc idle;
    idle.name = "Idle";
    TransitionDesc go;
    go.destination = 1;
    go.conditions = {{kConditionIsTrue, "Attack"}};
    TransitionDesc enter;
    enter.destination = kSelectorStateEncoding;
    enter.conditions = {{kConditionGreater, "Speed", 1.0f}};
    idle.transitions = {go, enter};
    StateDesc attack;
    attack.name = "Attack";
    BlendNodeDesc root;
    root.parameterX = "Speed";
    root.children = {1, 2};
    root.thresholds = {0.0f, 1.0f};
    attack.trees = {{root, Leaf(0), Leaf(1)}};
    TransitionDesc back;
    back.destination = 0;
    back.usesExitTime = true;
    attack.transitions = {back};
    SelectorDesc selector;
    selector.name = "Sub";
    selector.transitions = {{1, {}}};
    machine.states = {idle, attack};
    machine.selectors = {selector};
    return machine;
}

struct Built
{
    ParameterFixture parameters;
    StateMachineConstant* machines[2] = {};
    LayerConstant* layers[2] = {};
    ControllerConstant* constant = nullptr;
};

Built Build(velmora::memory::Allocator& alloc)
{
    Built b;
    b.parameters = CreateParameterFixture({{"Speed", kFloatType, 2.0f}, {"Attack", kTriggerType, 1.0f}}, alloc);
    b.constant = NewRecord<ControllerConstant>(alloc, 8);
    auto* machines = NewArray<OffsetPtr<StateMachineConstant>>(2, alloc, 8);
    auto* layers = NewArray<OffsetPtr<LayerConstant>>(2, alloc, 8);
    for (int i = 0; i < 2; ++i) {
        b.machines[i] = BuildStateMachine(MachineDesc(), alloc);
        machines[i].Set(b.machines[i]);
        b.layers[i] = NewRecord<LayerConstant>(alloc, 8);
        b.layers[i]->m_StateMachineIndex = static_cast<uint32_t>(i);
        b.layers[i]->m_DefaultWeight = 1.0f;
        layers[i].Set(b.layers[i]);
    }
    b.constant->m_LayerCount = 2;
    b.constant->m_LayerArray.Set(layers);
    b.constant->m_StateMachineCount = 2;
    b.constant->m_StateMachineArray.Set(machines);
    b.constant->m_Values.Set(b.parameters.constant);
    b.constant->m_DefaultValues.Set(b.parameters.values);
    return b;
}

void Destroy(Built& b, velmora::memory::Allocator& alloc)
{
    for (int i = 0; i < 2; ++i) {
        DestroyBuiltStateMachine(b.machines[i], alloc);
        DeleteRecord(b.layers[i], alloc);
    }
    DestroyParameterFixture(b.parameters, alloc);
    DestroyControllerConstantArrays(b.constant, alloc);
}

void Apply(Built& b, uint8_t field, uint32_t value)
{
    StateMachineConstant& machine = *b.machines[field & 1];
    StateConstant& idle = *machine.m_States[0].Get();
    StateConstant& attack = *machine.m_States[1].Get();
    switch ((field >> 1) % 9) {
    case 0:
        b.layers[field & 1]->m_StateMachineIndex = value;
        break;
    case 1:
        b.layers[field & 1]->m_MotionSetIndex = value;
        break;
    case 2:
        machine.m_StartState = value;
        break;
    case 3:
        idle.m_Transitions[(field >> 5) & 1]->m_Destination = value;
        break;
    case 4:
        machine.m_Selectors[0]->m_SelectorTransitions[0]->m_Destination = value;
        break;
    case 5:
        attack.m_BlendTreeIndices[0] = static_cast<int32_t>(value);
        break;
    case 6:
        attack.m_BlendTrees[0]->m_NodeArray[0]->m_ChildIndices[(field >> 5) & 1] = value;
        break;
    case 7:
        b.parameters.constant->m_ValueArray[(field >> 5) & 1].m_Index = value;
        break;
    default:
        b.parameters.constant->m_ValueArray[(field >> 5) & 1].m_Type = value;
        break;
    }
}

void Step(const ControllerConstant& constant, velmora::memory::Allocator& alloc)
{
    ControllerMemory* memory = CreateControllerMemory(constant, alloc);
    ControllerWorkspace* workspace = CreateControllerWorkspace(constant, alloc);
    GotoStateRequest request{};
    for (int frame = 0; frame < 4; ++frame)
        for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m) {
            StateMachineInput input;
            input.m_DeltaTime = 0.4f;
            input.m_Values = memory->m_Values.Get();
            input.m_MotionSetWeights = workspace->m_MotionSetWeights;
            if (workspace->m_MotionSetWeights != nullptr)
                workspace->m_MotionSetWeights[0] = 1.0f;
            input.m_GotoState = &request;
            StateMachineWorkspace& machineWorkspace = *workspace->m_StateMachineWorkspace[m];
            machineWorkspace.m_Values = constant.m_Values.Get();
            machineWorkspace.m_ConsumedTriggers = workspace->m_TriggerFlags;
            EvaluateStateMachine(*constant.m_StateMachineArray[m].Get(), input, *workspace->m_StateMachineOutput[m],
                                 *memory->m_StateMachineMemory[m].Get(), machineWorkspace);
        }
    DestroyControllerWorkspace(workspace, alloc);
    DestroyControllerMemory(memory, alloc);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    Built built = Build(alloc);
    for (size_t at = 0; at + 5 <= size; at += 5) {
        uint32_t value = 0;
        std::memcpy(&value, bytes + at + 1, 4);
        Apply(built, bytes[at], value);
    }
    if (IsControllerConstantValid(*built.constant))
        Step(*built.constant, alloc);
    Destroy(built, alloc);
    return 0;
}
