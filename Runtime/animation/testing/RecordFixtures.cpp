#include "Runtime/animation/testing/RecordFixtures.h"

#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/BlendTree.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/Human.h"
#include "Runtime/animation/runtime/RecordAllocation.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/foundation/hash/CRC32.h"

#include <cstring>
#include <initializer_list>

namespace velmora::animation::testing {

AvatarFixture CreateAvatarFixture(bool human, memory::Allocator& alloc)
{
    AvatarFixture fixture;
    if (human) {
        fixture.human = CreateHumanFixture(alloc);
        fixture.constant = CreateAvatarConstant(fixture.human.skeleton, fixture.human.pose, fixture.human.pose,
                                                fixture.human.human, nullptr, -1, math::xformIdentity(), alloc);
    } else {
        fixture.generic = CreateGenericFixture(alloc);
        fixture.constant = CreateAvatarConstant(fixture.generic.skeleton, fixture.generic.pose, fixture.generic.pose,
                                                nullptr, fixture.generic.skeleton, 1, math::xformIdentity(), alloc);
    }
    return fixture;
}

void DestroyAvatarFixture(AvatarFixture& fixture, memory::Allocator& alloc)
{
    DestroyAvatarConstant(fixture.constant, alloc);
    if (fixture.human.human != nullptr)
        DestroyHumanFixture(fixture.human, alloc);
    if (fixture.generic.skeleton != nullptr)
        DestroyGenericFixture(fixture.generic, alloc);
    fixture = AvatarFixture();
}

BlendTreeConstant* CreateBlendTreeFixture(uint32_t nodeCount, memory::Allocator& alloc)
{
    BlendTreeConstant* tree = NewRecord<BlendTreeConstant>(alloc, 8);
    tree->m_NodeCount = nodeCount;
    OffsetPtr<BlendTreeNodeConstant>* nodes = NewArray<OffsetPtr<BlendTreeNodeConstant>>(nodeCount, alloc, 8);
    tree->m_NodeArray.Set(nodes);
    for (uint32_t i = 0; i < nodeCount; ++i) {
        BlendTreeNodeConstant* node = NewRecord<BlendTreeNodeConstant>(alloc, 8);
        node->m_ClipID = static_cast<int32_t>(i);
        node->m_Duration = 1.0f;
        nodes[i].Set(node);
    }
    if (nodeCount > 1) {
        BlendTreeNodeConstant* root = nodes[0].Get();
        const uint32_t children = nodeCount - 1;
        root->m_BlendType = kBlend1D;
        root->m_BlendEventID = 1;
        root->m_ClipID = -1;
        root->m_ChildCount = children;
        uint32_t* indices = NewArray<uint32_t>(children, alloc, 4);
        Blend1dDataConstant* data = NewRecord<Blend1dDataConstant>(alloc, 8);
        float* thresholds = NewArray<float>(children, alloc, 4);
        for (uint32_t c = 0; c < children; ++c) {
            indices[c] = c + 1;
            thresholds[c] = static_cast<float>(c);
        }
        data->m_ChildCount = children;
        data->m_ChildThresholdArray.Set(thresholds);
        root->m_ChildIndices.Set(indices);
        root->m_Blend1dData.Set(data);
    }
    return tree;
}

namespace {

uint32_t Hash(const char* name)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), name, std::strlen(name)));
}

// A state playing the given trees, per motion set the tree's index or -1.
StateConstant* MakeState(std::initializer_list<int32_t> indices, std::initializer_list<uint32_t> treeSizes, uint32_t id,
                         memory::Allocator& alloc)
{
    StateConstant* state = NewRecord<StateConstant>(alloc, 8);
    state->m_BlendTreeIndexCount = static_cast<uint32_t>(indices.size());
    int32_t* array = NewArray<int32_t>(state->m_BlendTreeIndexCount, alloc, 4);
    uint32_t i = 0;
    for (int32_t index : indices)
        array[i++] = index;
    state->m_BlendTreeIndices.Set(array);
    state->m_BlendTreeCount = static_cast<uint32_t>(treeSizes.size());
    OffsetPtr<BlendTreeConstant>* trees = NewArray<OffsetPtr<BlendTreeConstant>>(state->m_BlendTreeCount, alloc, 8);
    i = 0;
    for (uint32_t size : treeSizes)
        trees[i++].Set(CreateBlendTreeFixture(size, alloc));
    state->m_BlendTrees.Set(trees);
    state->m_Ids[0] = state->m_Ids[1] = state->m_Ids[2] = id;
    state->m_Speed = 1.0f;
    return state;
}

} // namespace

ControllerConstant* CreateControllerFixture(memory::Allocator& alloc, const ControllerFixtureOptions& options)
{
    ControllerConstant* constant = NewRecord<ControllerConstant>(alloc, 8);

    // Parameters and their defaults.
    const uint32_t count = options.boolsAndTriggers ? 4 : 2;
    ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, count, alloc);
    ValueConstant* entries = values->m_ValueArray.Get();
    entries[0] = ValueConstant{Hash("Speed"), kFloatType, 0};
    entries[1] = ValueConstant{Hash("Mode"), kIntType, 0};
    if (options.boolsAndTriggers) {
        entries[2] = ValueConstant{Hash("Grounded"), kBoolType, 0};
        entries[3] = ValueConstant{Hash("Jump"), kTriggerType, 1};
    }
    ValueArray* defaults = CreateValueArray(values, alloc);
    defaults->m_FloatValues[0] = 1.5f;
    defaults->m_IntValues[0] = 3;
    if (options.boolsAndTriggers)
        defaults->m_BoolValues[0] = 1;
    constant->m_Values.Set(values);
    constant->m_DefaultValues.Set(defaults);

    constant->m_LayerCount = options.stateMachines ? 2 : 1;
    OffsetPtr<LayerConstant>* layers = NewArray<OffsetPtr<LayerConstant>>(constant->m_LayerCount, alloc, 8);
    for (uint32_t l = 0; l < constant->m_LayerCount; ++l) {
        LayerConstant* layer = NewRecord<LayerConstant>(alloc, 8);
        layer->m_MotionSetIndex = l;
        layer->m_DefaultWeight = l == 0 ? 1.0f : 0.25f;
        layer->m_SyncedTiming = l == 1;
        layer->m_BodyMask = human::FullHumanPoseMask();
        layers[l].Set(layer);
    }
    constant->m_LayerArray.Set(layers);

    if (options.stateMachines) {
        StateMachineConstant* machine = NewRecord<StateMachineConstant>(alloc, 8);
        machine->m_MotionSetCount = 2;
        machine->m_StartState = 1;
        machine->m_StateCount = 2;
        OffsetPtr<StateConstant>* states = NewArray<OffsetPtr<StateConstant>>(2, alloc, 8);
        states[0].Set(MakeState({0, 1}, {1, 3}, Hash("Base Layer.Idle"), alloc));
        states[1].Set(MakeState({-1, 0}, {5}, Hash("Base Layer.Run"), alloc));
        machine->m_States.Set(states);
        constant->m_StateMachineCount = 1;
        OffsetPtr<StateMachineConstant>* machines = NewArray<OffsetPtr<StateMachineConstant>>(1, alloc, 8);
        machines[0].Set(machine);
        constant->m_StateMachineArray.Set(machines);
    }
    return constant;
}

void DestroyControllerFixture(ControllerConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    for (uint32_t s = 0; s < constant->m_StateMachineCount; ++s) {
        StateMachineConstant* machine = constant->m_StateMachineArray[s].Get();
        for (uint32_t i = 0; machine != nullptr && i < machine->m_StateCount; ++i) {
            StateConstant* state = machine->m_States[i].Get();
            for (uint32_t t = 0; state != nullptr && t < state->m_BlendTreeCount; ++t)
                DestroyBlendTreeConstant(state->m_BlendTrees[t].Get(), alloc);
            DestroyStateConstant(state, alloc);
        }
        DestroyStateMachineConstant(machine, alloc);
    }
    for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
        FreeIfNotNull(constant->m_LayerArray[l].Get(), alloc);
    DestroyValueArray(constant->m_DefaultValues.Get(), alloc);
    DestroyValueArrayConstant(constant->m_Values.Get(), alloc);
    DestroyControllerConstantArrays(constant, alloc);
}

} // namespace velmora::animation::testing
