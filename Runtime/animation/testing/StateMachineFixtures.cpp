#include "Runtime/animation/testing/StateMachineFixtures.h"

#include <cstring>
#include <string>

#include "Runtime/animation/playables/AnimationClipPlayable.h"
#include "Runtime/animation/playables/AnimationMixerPlayables.h"
#include "Runtime/animation/runtime/RecordAllocation.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace velmora::animation::testing {

namespace {

template <class T> T* CopyArray(const std::vector<T>& source, memory::Allocator& alloc)
{
    T* array = NewArray<T>(static_cast<uint32_t>(source.size()), alloc, 8);
    for (size_t i = 0; i < source.size(); ++i)
        array[i] = source[i];
    return array;
}

uint32_t OptionalId(const char* name)
{
    return name != nullptr ? NameId(name) : 0u;
}

const ValueConstant& Entry(const ParameterFixture& fixture, const char* name)
{
    return fixture.constant->m_ValueArray[static_cast<uint32_t>(FindValueIndex(fixture.constant, NameId(name)))];
}

OffsetPtr<ConditionConstant>* BuildConditions(const std::vector<ConditionDesc>& conditions, memory::Allocator& alloc)
{
    auto* array = NewArray<OffsetPtr<ConditionConstant>>(static_cast<uint32_t>(conditions.size()), alloc, 8);
    for (size_t i = 0; i < conditions.size(); ++i) {
        ConditionConstant* condition = NewRecord<ConditionConstant>(alloc, 8);
        condition->m_Mode = conditions[i].mode;
        condition->m_ParameterId = OptionalId(conditions[i].parameter);
        condition->m_CompareValue = conditions[i].value;
        array[i].Set(condition);
    }
    return array;
}

void DestroyConditions(uint32_t count, OffsetPtr<ConditionConstant>* conditions, memory::Allocator& alloc)
{
    for (uint32_t i = 0; conditions != nullptr && i < count; ++i)
        FreeIfNotNull(conditions[i].Get(), alloc);
    FreeIfNotNull(conditions, alloc);
}

OffsetPtr<TransitionConstant>* BuildTransitions(const std::vector<TransitionDesc>& transitions,
                                                memory::Allocator& alloc)
{
    auto* array = NewArray<OffsetPtr<TransitionConstant>>(static_cast<uint32_t>(transitions.size()), alloc, 8);
    for (size_t i = 0; i < transitions.size(); ++i) {
        const TransitionDesc& desc = transitions[i];
        TransitionConstant* t = NewRecord<TransitionConstant>(alloc, 8);
        t->m_ConditionCount = static_cast<uint32_t>(desc.conditions.size());
        t->m_Conditions.Set(BuildConditions(desc.conditions, alloc));
        t->m_Destination = desc.destination;
        t->m_TransitionDuration = desc.duration;
        t->m_TransitionOffset = desc.offset;
        t->m_ExitTime = desc.exitTime;
        t->m_UsesExitTime = desc.usesExitTime;
        t->m_DurationInSeconds = desc.durationInSeconds;
        t->m_InterruptingLists = desc.interruptingLists;
        t->m_PriorityInterruptionOnly = desc.priorityInterruptionOnly;
        t->m_AllowSelfTarget = desc.allowSelfTarget;
        array[i].Set(t);
    }
    return array;
}

void DestroyTransitions(uint32_t count, OffsetPtr<TransitionConstant>* transitions, memory::Allocator& alloc)
{
    for (uint32_t i = 0; transitions != nullptr && i < count; ++i) {
        TransitionConstant* t = transitions[i].Get();
        DestroyConditions(t->m_ConditionCount, t->m_Conditions.Get(), alloc);
        alloc.Deallocate(t);
    }
}

} // namespace

uint32_t NameId(const char* name)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), name, std::strlen(name)));
}

uint32_t StateFullPathId(const char* name)
{
    return NameId(("Base Layer." + std::string(name)).c_str());
}

uint32_t StateShortId(const char* name)
{
    return NameId(("Short." + std::string(name)).c_str());
}

void ParameterFixture::SetFloat(const char* name, float value)
{
    values->m_FloatValues[Entry(*this, name).m_Index] = value;
}

void ParameterFixture::SetInt(const char* name, int32_t value)
{
    values->m_IntValues[Entry(*this, name).m_Index] = value;
}

void ParameterFixture::SetBool(const char* name, bool value)
{
    values->m_BoolValues[Entry(*this, name).m_Index] = value ? 1 : 0;
}

bool ParameterFixture::GetBool(const char* name) const
{
    return values->m_BoolValues[Entry(*this, name).m_Index] != 0;
}

uint32_t ParameterFixture::BoolSlot(const char* name) const
{
    return Entry(*this, name).m_Index;
}

ParameterFixture CreateParameterFixture(const std::vector<ParameterDesc>& parameters, memory::Allocator& alloc)
{
    ParameterFixture fixture;
    const uint32_t count = static_cast<uint32_t>(parameters.size());
    fixture.constant = CreateValueArrayConstant(kFloatType, count, alloc);
    uint32_t floats = 0, ints = 0, bools = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t type = parameters[i].type;
        uint32_t& slot = type == kFloatType ? floats : (type == kIntType ? ints : bools);
        fixture.constant->m_ValueArray[i] = ValueConstant{NameId(parameters[i].name), type, slot++};
    }
    fixture.values = CreateValueArray(fixture.constant, alloc);
    for (const ParameterDesc& p : parameters) {
        if (p.type == kFloatType)
            fixture.SetFloat(p.name, p.value);
        else if (p.type == kIntType)
            fixture.SetInt(p.name, static_cast<int32_t>(p.value));
        else
            fixture.SetBool(p.name, p.value != 0.0f);
    }
    return fixture;
}

void DestroyParameterFixture(ParameterFixture& fixture, memory::Allocator& alloc)
{
    DestroyValueArray(fixture.values, alloc);
    DestroyValueArrayConstant(fixture.constant, alloc);
    fixture = ParameterFixture();
}

BlendNodeDesc Leaf(int32_t clip, float duration)
{
    BlendNodeDesc leaf;
    leaf.clip = clip;
    leaf.duration = duration;
    return leaf;
}

void FillCartesianPairs(BlendNodeDesc& node)
{
    const size_t count = node.positions.size();
    node.pairVectors.assign(count * count, BlendVector2{0.0f, 0.0f});
    node.pairScales.assign(count * count, 0.0f);
    node.neighbours.assign(count, {});
    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < count; ++j) {
            if (i == j)
                continue;
            const BlendVector2 v{node.positions[j].x - node.positions[i].x, node.positions[j].y - node.positions[i].y};
            node.pairVectors[i + j * count] = v;
            node.pairScales[i + j * count] = 1.0f / (v.x * v.x + v.y * v.y);
            node.neighbours[i].push_back(static_cast<uint32_t>(j));
        }
}

BlendTreeConstant* BuildBlendTree(const std::vector<BlendNodeDesc>& nodes, memory::Allocator& alloc)
{
    BlendTreeConstant* tree = NewRecord<BlendTreeConstant>(alloc, 8);
    tree->m_NodeCount = static_cast<uint32_t>(nodes.size());
    auto* array = NewArray<OffsetPtr<BlendTreeNodeConstant>>(tree->m_NodeCount, alloc, 8);
    tree->m_NodeArray.Set(array);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const BlendNodeDesc& desc = nodes[i];
        BlendTreeNodeConstant* node = NewRecord<BlendTreeNodeConstant>(alloc, 8);
        node->m_BlendType = desc.type;
        node->m_BlendEventID = OptionalId(desc.parameterX);
        node->m_BlendEventYID = OptionalId(desc.parameterY);
        node->m_ChildCount = static_cast<uint32_t>(desc.children.size());
        node->m_ChildIndices.Set(CopyArray(desc.children, alloc));
        node->m_ClipID = desc.clip;
        node->m_Duration = desc.duration;
        node->m_CycleOffset = desc.cycleOffset;
        node->m_Mirror = desc.mirror;
        if (!desc.thresholds.empty()) {
            Blend1dDataConstant* data = NewRecord<Blend1dDataConstant>(alloc, 8);
            data->m_ChildCount = static_cast<uint32_t>(desc.thresholds.size());
            data->m_ChildThresholdArray.Set(CopyArray(desc.thresholds, alloc));
            node->m_Blend1dData.Set(data);
        }
        if (!desc.positions.empty()) {
            Blend2dDataConstant* data = NewRecord<Blend2dDataConstant>(alloc, 8);
            data->m_ChildCount = static_cast<uint32_t>(desc.positions.size());
            data->m_ChildPositionArray.Set(CopyArray(desc.positions, alloc));
            data->m_ChildMagnitudeCount = static_cast<uint32_t>(desc.magnitudes.size());
            data->m_ChildMagnitudeArray.Set(CopyArray(desc.magnitudes, alloc));
            data->m_ChildPairVectorCount = static_cast<uint32_t>(desc.pairVectors.size());
            data->m_ChildPairVectorArray.Set(CopyArray(desc.pairVectors, alloc));
            data->m_ChildPairAvgMagInvCount = static_cast<uint32_t>(desc.pairScales.size());
            data->m_ChildPairAvgMagInvArray.Set(CopyArray(desc.pairScales, alloc));
            data->m_ChildNeighborListCount = static_cast<uint32_t>(desc.neighbours.size());
            auto* lists = NewArray<MotionNeighborList>(data->m_ChildNeighborListCount, alloc, 8);
            for (size_t n = 0; n < desc.neighbours.size(); ++n) {
                lists[n].m_Count = static_cast<uint32_t>(desc.neighbours[n].size());
                lists[n].m_NeighborArray.Set(CopyArray(desc.neighbours[n], alloc));
            }
            data->m_ChildNeighborListArray.Set(lists);
            node->m_Blend2dData.Set(data);
        }
        if (desc.type == kBlendDirect) {
            BlendDirectDataConstant* data = NewRecord<BlendDirectDataConstant>(alloc, 8);
            data->m_ChildCount = static_cast<uint32_t>(desc.directParameters.size());
            std::vector<uint32_t> ids;
            for (const char* name : desc.directParameters)
                ids.push_back(name != nullptr ? NameId(name) : 0xFFFFFFFFu);
            data->m_ChildBlendEventIDArray.Set(CopyArray(ids, alloc));
            data->m_NormalizedBlendValues = desc.normalize;
            node->m_BlendDirectData.Set(data);
        }
        array[i].Set(node);
    }
    return tree;
}

StateMachineConstant* BuildStateMachine(const StateMachineDesc& desc, memory::Allocator& alloc)
{
    StateMachineConstant* machine = NewRecord<StateMachineConstant>(alloc, 8);
    machine->m_StartState = desc.startState;
    machine->m_MotionSetCount = desc.motionSetCount;
    machine->m_StateCount = static_cast<uint32_t>(desc.states.size());
    auto* states = NewArray<OffsetPtr<StateConstant>>(machine->m_StateCount, alloc, 8);
    for (size_t s = 0; s < desc.states.size(); ++s) {
        const StateDesc& st = desc.states[s];
        StateConstant* state = NewRecord<StateConstant>(alloc, 8);
        state->m_TransitionCount = static_cast<uint32_t>(st.transitions.size());
        state->m_Transitions.Set(BuildTransitions(st.transitions, alloc));
        state->m_BlendTreeIndexCount = static_cast<uint32_t>(st.treeIndices.size());
        state->m_BlendTreeIndices.Set(CopyArray(st.treeIndices, alloc));
        state->m_BlendTreeCount = static_cast<uint32_t>(st.trees.size());
        auto* trees = NewArray<OffsetPtr<BlendTreeConstant>>(state->m_BlendTreeCount, alloc, 8);
        for (size_t t = 0; t < st.trees.size(); ++t)
            trees[t].Set(BuildBlendTree(st.trees[t], alloc));
        state->m_BlendTrees.Set(trees);
        state->m_Ids[0] = NameId(st.name);
        state->m_Ids[1] = StateShortId(st.name);
        state->m_Ids[2] = StateFullPathId(st.name);
        state->m_InfoId = NameId("Tag");
        state->m_SpeedParameterId = OptionalId(st.speedParameter);
        state->m_MirrorParameterId = OptionalId(st.mirrorParameter);
        state->m_CycleOffsetParameterId = OptionalId(st.cycleOffsetParameter);
        state->m_Speed = st.speed;
        state->m_CycleOffset = st.cycleOffset;
        state->m_FootIk = st.footIk;
        state->m_NoDefaultValues = st.noDefaultValues;
        state->m_Mirror = st.mirror;
        states[s].Set(state);
    }
    machine->m_States.Set(states);
    machine->m_AnyStateTransitionCount = static_cast<uint32_t>(desc.anyState.size());
    machine->m_AnyStateTransitions.Set(BuildTransitions(desc.anyState, alloc));
    machine->m_SelectorCount = static_cast<uint32_t>(desc.selectors.size());
    auto* selectors = NewArray<OffsetPtr<SelectorConstant>>(machine->m_SelectorCount, alloc, 8);
    for (size_t i = 0; i < desc.selectors.size(); ++i) {
        const SelectorDesc& sel = desc.selectors[i];
        SelectorConstant* selector = NewRecord<SelectorConstant>(alloc, 8);
        selector->m_SelectorId = NameId(sel.name);
        selector->m_IsEntry = sel.isEntry;
        selector->m_SelectorTransitionCount = static_cast<uint32_t>(sel.transitions.size());
        auto* transitions =
            NewArray<OffsetPtr<SelectorTransitionConstant>>(selector->m_SelectorTransitionCount, alloc, 8);
        for (size_t t = 0; t < sel.transitions.size(); ++t) {
            SelectorTransitionConstant* transition = NewRecord<SelectorTransitionConstant>(alloc, 8);
            transition->m_Destination = sel.transitions[t].destination;
            transition->m_ConditionCount = static_cast<uint32_t>(sel.transitions[t].conditions.size());
            transition->m_Conditions.Set(BuildConditions(sel.transitions[t].conditions, alloc));
            transitions[t].Set(transition);
        }
        selector->m_SelectorTransitions.Set(transitions);
        selectors[i].Set(selector);
    }
    machine->m_Selectors.Set(selectors);
    return machine;
}

void DestroyBuiltStateMachine(StateMachineConstant* machine, memory::Allocator& alloc)
{
    if (machine == nullptr)
        return;
    for (uint32_t s = 0; s < machine->m_StateCount; ++s) {
        StateConstant* state = machine->m_States[s].Get();
        DestroyTransitions(state->m_TransitionCount, state->m_Transitions.Get(), alloc);
        for (uint32_t t = 0; t < state->m_BlendTreeCount; ++t)
            DestroyBlendTreeConstant(state->m_BlendTrees[t].Get(), alloc);
        DestroyStateConstant(state, alloc);
    }
    DestroyTransitions(machine->m_AnyStateTransitionCount, machine->m_AnyStateTransitions.Get(), alloc);
    for (uint32_t i = 0; i < machine->m_SelectorCount; ++i) {
        SelectorConstant* selector = machine->m_Selectors[i].Get();
        for (uint32_t t = 0; t < selector->m_SelectorTransitionCount; ++t) {
            SelectorTransitionConstant* transition = selector->m_SelectorTransitions[t].Get();
            DestroyConditions(transition->m_ConditionCount, transition->m_Conditions.Get(), alloc);
            alloc.Deallocate(transition);
        }
        FreeIfNotNull(selector->m_SelectorTransitions.Get(), alloc);
        alloc.Deallocate(selector);
    }
    DestroyStateMachineConstant(machine, alloc);
}

namespace {

template <class T> T* NewPlayable(StateMachinePlayables& playables)
{
    T* playable = VorlaNew<T>(kMemLabelDirector);
    playables.all.push_back(playable);
    return playable;
}

// Appended at weight 0, as the controller playable builds its inputs.
void Attach(Playable* source, Playable* target)
{
    AnimationPlayable::ConnectSilently(static_cast<AnimationPlayable*>(source), static_cast<AnimationPlayable*>(target),
                                       0, -1);
    target->SetInputWeight(target->GetInputCount() - 1, 0.0f);
}

} // namespace

void CreateStateMachinePlayables(StateMachineOutput& output, uint32_t motionSetCount, uint32_t clipInputs,
                                 StateMachinePlayables& playables)
{
    for (uint32_t m = 0; m < motionSetCount; ++m) {
        auto* mixer = NewPlayable<AnimationMixerPlayable>(playables);
        for (int slot = 0; slot < 2; ++slot) {
            auto* state = NewPlayable<AnimationMixerPlayable>(playables);
            for (uint32_t c = 0; c < clipInputs; ++c)
                Attach(NewPlayable<AnimationClipPlayable>(playables), state);
            Attach(NewPlayable<AnimationPosePlayable>(playables), state);
            Attach(state, mixer);
        }
        Attach(NewPlayable<AnimationPosePlayable>(playables), mixer);
        playables.mixers.push_back(mixer);
    }
    output.m_StateMixerCount = motionSetCount;
    output.m_StateMixers = playables.mixers.data();
}

void DestroyStateMachinePlayables(StateMachineOutput& output, StateMachinePlayables& playables)
{
    output.m_StateMixerCount = 0;
    output.m_StateMixers = nullptr;
    for (Playable* playable : playables.all) {
        playable->OnDestroy();
        VorlaDelete(playable, kMemLabelDirector);
    }
    playables = StateMachinePlayables();
}

} // namespace velmora::animation::testing
