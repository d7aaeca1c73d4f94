// Controller pieces built in memory for the blend-tree and state-machine tests: parameters
// with their values, blend trees of any node type, and state machines with states,
// transitions, conditions and selectors, each freed with everything it points to.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/animation/runtime/BlendTree.h"

class Playable;

namespace velmora::animation {
struct StateMachineConstant;
struct StateMachineOutput;
struct ValueArray;
struct ValueArrayConstant;
} // namespace velmora::animation

namespace velmora::animation::testing {

// The id of a parameter, state or selector name: its CRC-32.
uint32_t NameId(const char* name);

struct ParameterDesc
{
    const char* name;
    uint32_t type;
    float value = 0.0f;
};

// One slot per parameter, in the order given (bools and triggers share the bool part).
struct ParameterFixture
{
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;

    void SetFloat(const char* name, float value);
    void SetInt(const char* name, int32_t value);
    void SetBool(const char* name, bool value);
    bool GetBool(const char* name) const;
    // The bool slot of a bool or trigger parameter.
    uint32_t BoolSlot(const char* name) const;
};

ParameterFixture CreateParameterFixture(const std::vector<ParameterDesc>& parameters, memory::Allocator& alloc);
void DestroyParameterFixture(ParameterFixture& fixture, memory::Allocator& alloc);

// One node of a tree; a leaf has a clip index (not -1) and no children. The freeform types
// read the magnitudes, pair tables (pair (i, j) at i + j x count) and neighbour lists.
struct BlendNodeDesc
{
    uint32_t type = kBlend1D;
    const char* parameterX = nullptr;
    const char* parameterY = nullptr;
    std::vector<uint32_t> children;
    std::vector<float> thresholds;
    std::vector<BlendVector2> positions;
    std::vector<float> magnitudes;
    std::vector<BlendVector2> pairVectors;
    std::vector<float> pairScales;
    std::vector<std::vector<uint32_t>> neighbours;
    // Direct: one parameter name per child (null: none).
    std::vector<const char*> directParameters;
    bool normalize = false;
    int32_t clip = -1;
    float duration = 1.0f;
    float cycleOffset = 0.0f;
    bool mirror = false;
};

BlendNodeDesc Leaf(int32_t clip, float duration = 1.0f);
// Cartesian pair tables for the node's positions: v_ij = s_j - s_i, scale 1 / |v_ij|^2, every
// other child a neighbour.
void FillCartesianPairs(BlendNodeDesc& node);
BlendTreeConstant* BuildBlendTree(const std::vector<BlendNodeDesc>& nodes, memory::Allocator& alloc);

struct ConditionDesc
{
    uint32_t mode;
    const char* parameter;
    float value = 0.0f;
};

struct TransitionDesc
{
    // A state index, kSelectorStateEncoding + selector index, or kNoDestination.
    uint32_t destination = 0;
    std::vector<ConditionDesc> conditions;
    float duration = 0.25f;
    float offset = 0.0f;
    float exitTime = 0.75f;
    bool usesExitTime = false;
    bool durationInSeconds = false;
    int32_t interruptingLists = 0;
    bool priorityInterruptionOnly = false;
    bool allowSelfTarget = true;
};

struct SelectorTransitionDesc
{
    uint32_t destination = 0;
    std::vector<ConditionDesc> conditions;
};

struct SelectorDesc
{
    const char* name;
    bool isEntry = true;
    std::vector<SelectorTransitionDesc> transitions;
};

// m_Ids: the name's id, the id of "Short.<name>" and the full path "Base Layer.<name>"
// (the one stored as the path id).
struct StateDesc
{
    const char* name;
    // Per motion set, an index into trees or -1.
    std::vector<int32_t> treeIndices = {0};
    std::vector<std::vector<BlendNodeDesc>> trees = {{Leaf(0)}};
    std::vector<TransitionDesc> transitions;
    float speed = 1.0f;
    float cycleOffset = 0.0f;
    const char* speedParameter = nullptr;
    const char* mirrorParameter = nullptr;
    const char* cycleOffsetParameter = nullptr;
    bool mirror = false;
    bool footIk = false;
    bool noDefaultValues = false;
};

uint32_t StateFullPathId(const char* name);
uint32_t StateShortId(const char* name);

struct StateMachineDesc
{
    std::vector<StateDesc> states;
    std::vector<TransitionDesc> anyState;
    std::vector<SelectorDesc> selectors;
    uint32_t startState = 0;
    uint32_t motionSetCount = 1;
};

StateMachineConstant* BuildStateMachine(const StateMachineDesc& desc, memory::Allocator& alloc);
// Frees the machine with its states, transitions, conditions, selectors and trees.
void DestroyBuiltStateMachine(StateMachineConstant* machine, memory::Allocator& alloc);

// Per motion set a state mixer whose inputs are two state playables (clipInputs clip playables
// then a pose playable each) and a pose playable, attached to the output.
struct StateMachinePlayables
{
    std::vector<Playable*> mixers;
    std::vector<Playable*> all;
};

void CreateStateMachinePlayables(StateMachineOutput& output, uint32_t motionSetCount, uint32_t clipInputs,
                                 StateMachinePlayables& playables);
// Detaches the mixers from the output and destroys every playable.
void DestroyStateMachinePlayables(StateMachineOutput& output, StateMachinePlayables& playables);

} // namespace velmora::animation::testing
