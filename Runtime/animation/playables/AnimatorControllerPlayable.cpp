#include "Runtime/animation/playables/AnimatorControllerPlayable.h"

#include <cstring>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/AnimationScriptingClasses.h"
#include "Runtime/animation/RuntimeAnimatorController.h"
#include "Runtime/animation/director/DirectorFrameData.h"
#include "Runtime/animation/playables/AnimationClipPlayable.h"
#include "Runtime/animation/playables/AnimationMixerPlayables.h"
#include "Runtime/animation/playables/AnimatorEvaluationConstant.h"
#include "Runtime/animation/playables/StateMachineBehaviourMessages.h"
#include "Runtime/animation/runtime/AnimationMemoryBlob.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/MotionOutputBlend.h"
#include "Runtime/animation/runtime/RecordAllocation.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/StateMachineStep.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/ValueArrayBlend.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/cloning/Cloning.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/serialization/transfer/BlobWriter.h"

using namespace velmora::animation;

namespace {

// Nodes of the sub-graph cannot be rewired or reweighted from script.
const int32_t kSubGraphFlags = kPlayableCannotChangeInputs | kPlayableCannotSetWeights | kPlayableCannotDestroy;
// Sub-graph nodes live under the director's label, as the director deletes destroyed nodes.
velmora::memory::VelmoraAllocator gSubGraphAllocator(kMemLabelDirector);

template <class T> T* NewNode()
{
    T* node = VorlaNew<T>(kMemLabelDirector);
    node->SetFlags(kSubGraphFlags);
    return node;
}

void Attach(AnimationPlayable* source, AnimationPlayable* target, float weight)
{
    AnimationPlayable::ConnectSilently(source, target, 0, -1);
    target->SetInputWeight(target->GetInputCount() - 1, weight);
}

// Children first.
void DestroySubtreeCallbacks(AnimationPlayable* node)
{
    for (int32_t i = 0; i < node->GetInputCount(); ++i)
        if (AnimationPlayable* child = AnimationPlayable::FindAnimationInput(node, i))
            DestroySubtreeCallbacks(child);
    node->OnDestroy();
}

const LayerConstant& LayerAt(const ControllerConstant& constant, uint32_t layer)
{
    return *constant.m_LayerArray[layer].Get();
}

bool IsSharedBetweenAnimators(Object* behaviour)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingClassPtr attribute = engine.Class(engine.sharedBetweenAnimatorsAttribute);
    auto* script = dynamic_cast<ScriptBehaviour*>(behaviour);
    ScriptingClassPtr klass = script != nullptr ? script->GetClass() : nullptr;
    return klass != nullptr && attribute != nullptr && ManagedClassHasAttribute(klass, attribute);
}

} // namespace

AnimatorControllerPlayable::AnimatorControllerPlayable()
    : m_Behaviours(kMemLabelDynamicArray), m_StateMixers(kMemLabelAnimation), m_StateMixerStart(kMemLabelAnimation),
      m_LayerNodes(kMemLabelAnimation), m_LayerNodeStart(kMemLabelAnimation), m_LayerPoses(kMemLabelAnimation),
      m_LayerPoseStart(kMemLabelAnimation), m_SubGraphClips(kMemLabelAnimation), m_SteadyPlans(kMemLabelAnimation),
      m_SteadyValues(kMemLabelAnimation), m_SteadyLayerWeights(kMemLabelAnimation), m_FlatPlan(kMemLabelAnimation)
{
    SetFlags(kPlayableCannotChangeInputs | kPlayableCannotSetWeights);
    SetThreadSafe(m_ThreadSafe);
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    ReleaseFlatScratch();
    // Deleted by its owner rather than by the director: the sub-graph is still attached.
    DestroySubGraph();
    DestroyRecords();
    FreeStateMixers();
}

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    if (controller == m_Controller)
        return;
    m_Controller = controller;
    Rebuild();
    SetThreadSafe(controller != nullptr && controller->IsSafeToPrepareOffMainThread() ? 1 : 0);
}

void AnimatorControllerPlayable::DestroyRecords()
{
    ForgetSteadyPlans();
    velmora::memory::VelmoraAllocator& alloc = GetAllocator();
    DestroyControllerInput(m_Memory.input, alloc);
    FreeMemory();
    DestroyControllerWorkspace(m_Memory.workspace, alloc);
    m_Memory = Memory();
}

void AnimatorControllerPlayable::FreeMemory()
{
    velmora::memory::VelmoraAllocator& alloc = GetAllocator();
    if (m_Memory.blockSize != 0)
        FreeIfNotNull(m_Memory.memory, alloc);
    else
        DestroyControllerMemory(m_Memory.memory, alloc);
    m_Memory.memory = nullptr;
    m_Memory.blockSize = 0;
}

namespace {

// False (nothing written) when the writer fails.
bool WriteMemoryBlob(const ControllerMemory& memory, dynamic_array<uint8_t>& buffer)
{
    BlobWriter writer(buffer, 0);
    writer.SetSharing(false);
    WriteControllerMemoryBlob(writer, memory);
    return !writer.HasFailed() && buffer.size() != 0;
}

} // namespace

void AnimatorControllerPlayable::CompactMemory()
{
    if (!IsValid() || m_Memory.blockSize != 0)
        return;
    ForgetSteadyPlans();
    dynamic_array<uint8_t> buffer(kMemLabelTempAlloc);
    if (!WriteMemoryBlob(*m_Memory.memory, buffer))
        return;
    velmora::memory::VelmoraAllocator& alloc = GetAllocator();
    void* block = alloc.Allocate(buffer.size(), 16);
    std::memcpy(block, buffer.data(), buffer.size());
    FreeMemory();
    m_Memory.memory = static_cast<ControllerMemory*>(block);
    m_Memory.blockSize = buffer.size();
}

void AnimatorControllerPlayable::RestoreMemory(const ControllerMemory& memory)
{
    if (!IsValid())
        return;
    dynamic_array<uint8_t> buffer(kMemLabelTempAlloc);
    if (!WriteMemoryBlob(memory, buffer))
        return;
    ForgetSteadyPlans();
    // The block was allocated 16-aligned: its first aligned place is its start.
    if (m_Memory.blockSize == 0 || buffer.size() > m_Memory.blockSize) {
        // Separate records are destroyed as records, a block as one allocation.
        FreeMemory();
        m_Memory.memory = static_cast<ControllerMemory*>(GetAllocator().Allocate(buffer.size(), 16));
    }
    std::memcpy(static_cast<void*>(m_Memory.memory), buffer.data(), buffer.size());
    m_Memory.blockSize = buffer.size();
    m_Memory.memory->m_InPlayback = true;
}

void AnimatorControllerPlayable::FreeStateMixers()
{
    m_StateMixers.clear();
    m_StateMixerStart.clear();
}

void AnimatorControllerPlayable::Rebuild()
{
    DestroyRecords();
    FreeStateMixers();
    if (m_Controller != nullptr) {
        const ControllerConstant* constant = m_Controller->GetControllerConstant(true);
        if (constant != nullptr) {
            velmora::memory::VelmoraAllocator& alloc = GetAllocator();
            m_Memory.constant = constant;
            m_Memory.input = CreateControllerInput(*constant, alloc);
            m_Memory.memory = CreateControllerMemory(*constant, alloc);
            m_Memory.workspace = CreateControllerWorkspace(*constant, alloc);
        } else {
            ReportLogMessageFormat(kLogModeWarning, m_Controller->GetInstanceID(), __LINE__,
                                   "The Animator Controller (%s) you have used is not valid. Animations will not play",
                                   m_Controller->GetName());
        }
    }
    DestroySubGraph();
    BuildSubGraph();
}

void AnimatorControllerPlayable::ForgetBuiltNodes()
{
    ForgetSteadyPlans();
    for (AnimationPlayable* node : m_LayerNodes)
        node->SetSubGraphOwner(nullptr);
    if (m_BuiltLayerMixer != nullptr)
        m_BuiltLayerMixer->SetSubGraphOwner(nullptr);
    m_BuiltLayerMixer = nullptr;
    m_LayerNodes.clear();
    m_LayerNodeStart.clear();
    m_LayerPoses.clear();
    m_LayerPoseStart.clear();
    m_SubGraphClips.clear();
    m_SubGraphEventsKnown = false;
}

void AnimatorControllerPlayable::DestroySubGraph()
{
    ForgetBuiltNodes();
    for (int32_t i = GetInputCount() - 1; i >= 0; --i) {
        auto* source = static_cast<AnimationPlayable*>(GetInput(i));
        if (source == nullptr)
            continue;
        DisconnectSilently(this, i);
        DestroySubtreeCallbacks(source);
        source->DestroyTree(gSubGraphAllocator);
    }
}

void AnimatorControllerPlayable::BuildSubGraph()
{
    if (m_Controller == nullptr || m_Controller->GetControllerConstant(true) == nullptr || m_Memory.constant == nullptr)
        return;
    const ControllerConstant& constant = *m_Memory.constant;
    auto* layers = NewNode<AnimationLayerMixerPlayable>();
    ConnectSilently(layers, this, 0, GetInputCount() == 0 ? -1 : 0);
    SetInputWeight(0, 1.0f);

    m_StateMixerStart.resize(constant.m_StateMachineCount + 1);
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
        m_StateMixerStart[m + 1] = m_StateMixerStart[m] + constant.m_StateMachineArray[m]->m_MotionSetCount;
    m_StateMixers.resize(m_StateMixerStart[constant.m_StateMachineCount]);

    for (uint32_t l = 0; l < constant.m_LayerCount; ++l) {
        const LayerConstant& layer = LayerAt(constant, l);
        const uint32_t m = layer.m_StateMachineIndex;
        m_LayerNodeStart.push_back(static_cast<uint32_t>(m_LayerNodes.size()));
        m_LayerPoseStart.push_back(static_cast<uint32_t>(m_LayerPoses.size()));
        auto* mixer = NewNode<AnimationMixerPlayable>();
        Attach(mixer, layers, l == 0 ? 1.0f : 0.0f);
        auto* current = NewNode<AnimationMixerPlayable>();
        auto* next = NewNode<AnimationMixerPlayable>();
        Attach(current, mixer, 1.0f);
        Attach(next, mixer, 0.0f);
        auto* pose = NewNode<AnimationPosePlayable>();
        Attach(pose, mixer, 0.0f);
        m_LayerNodes.push_back(mixer);
        m_LayerNodes.push_back(current);
        m_LayerNodes.push_back(next);
        m_LayerNodes.push_back(pose);
        m_LayerPoses.push_back(pose);
        const StateMachineWorkspace* workspace = m_Memory.workspace->m_StateMachineWorkspace[m];
        const uint32_t clips = workspace != nullptr ? workspace->m_LeafCapacity : 0;
        for (uint32_t c = 0; c < clips; ++c)
            for (AnimationMixerPlayable* state : {current, next}) {
                auto* clip = NewNode<AnimationClipPlayable>();
                clip->SetPlayState(kPlayStatePaused);
                Attach(clip, state, 0.0f);
                m_LayerNodes.push_back(clip);
                m_SubGraphClips.push_back(clip);
                m_SubGraphEventsKnown = false;
            }
        for (AnimationMixerPlayable* state : {current, next}) {
            auto* statePose = NewNode<AnimationPosePlayable>();
            Attach(statePose, state, 0.0f);
            m_LayerNodes.push_back(statePose);
            m_LayerPoses.push_back(statePose);
        }
        mixer->ClearTopologyDirty();
        m_StateMixers[m_StateMixerStart[m] + layer.m_MotionSetIndex] = mixer;
    }
    m_LayerNodeStart.push_back(static_cast<uint32_t>(m_LayerNodes.size()));
    m_LayerPoseStart.push_back(static_cast<uint32_t>(m_LayerPoses.size()));
    for (AnimationPlayable* node : m_LayerNodes)
        node->SetSubGraphOwner(this);
    layers->SetSubGraphOwner(this);
    m_BuiltLayerMixer = layers;
}

bool AnimatorControllerPlayable::HasBuiltSubGraph() const
{
    return m_BuiltLayerMixer != nullptr && GetInputCount() == 1 && GetInput(0) == m_BuiltLayerMixer;
}

AnimationLayerMixerPlayable* AnimatorControllerPlayable::GetLayerMixer() const
{
    if (GetInputCount() == 0)
        return nullptr;
    AnimationPlayable* input = AnimationPlayable::Cast(GetInput(0));
    return input != nullptr ? input->AsLayerMixerPlayable() : nullptr;
}

void AnimatorControllerPlayable::CheckControllerChanged()
{
    if (m_Controller != nullptr && m_Controller->GetControllerConstant(false) != m_Memory.constant)
        Rebuild();
}

void AnimatorControllerPlayable::MarkEvaluated()
{
    if (IsValid() && m_Memory.memory->m_FirstEval == 1)
        m_Memory.memory->m_FirstEval = 2;
}

// Parameters.

int32_t AnimatorControllerPlayable::FindParameter(uint32_t id, bool setting, uint32_t type, uint32_t alsoType,
                                                  uint32_t& slot) const
{
    if (!IsValid())
        return kParameterNoController;
    const ValueArrayConstant* values = m_Memory.constant->m_Values.Get();
    const int32_t position = FindValueIndex(values, id);
    if (position < 0)
        return kParameterNotFound;
    if (setting && m_CurveMap != nullptr && static_cast<uint32_t>(position) < m_CurveMapCount &&
        m_CurveMap[position] != -1)
        return kParameterDrivenByCurve;
    const ValueConstant& entry = values->m_ValueArray[position];
    if (entry.m_Type != type && entry.m_Type != alsoType)
        return kParameterWrongType;
    slot = entry.m_Index;
    return kParameterDone;
}

ValueArray& AnimatorControllerPlayable::Values() const
{
    return *m_Memory.memory->m_Values.Get();
}

int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    uint32_t slot = 0;
    const int32_t result = FindParameter(id, false, kFloatType, kFloatType, slot);
    value = result == kParameterDone ? Values().m_FloatValues[slot] : 0.0f;
    return result;
}

int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, float value)
{
    uint32_t slot = 0;
    const int32_t result = FindParameter(id, true, kFloatType, kFloatType, slot);
    if (result == kParameterDone)
        Values().m_FloatValues[slot] = value;
    return result;
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    uint32_t slot = 0;
    const int32_t result = FindParameter(id, false, kIntType, kIntType, slot);
    value = result == kParameterDone ? Values().m_IntValues[slot] : 0;
    return result;
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    uint32_t slot = 0;
    const int32_t result = FindParameter(id, true, kIntType, kIntType, slot);
    if (result == kParameterDone)
        Values().m_IntValues[slot] = value;
    return result;
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t id, bool& value) const
{
    uint32_t slot = 0;
    const int32_t result = FindParameter(id, false, kBoolType, kTriggerType, slot);
    value = result == kParameterDone && Values().m_BoolValues[slot] != 0;
    return result;
}

int32_t AnimatorControllerPlayable::SetBool(uint32_t id, bool value)
{
    uint32_t slot = 0;
    const int32_t result = FindParameter(id, true, kBoolType, kTriggerType, slot);
    if (result == kParameterDone)
        Values().m_BoolValues[slot] = value ? 1 : 0;
    return result;
}

// Layers and states.

bool AnimatorControllerPlayable::CheckLayerIndex(int32_t layer) const
{
    if (IsValid() && layer >= 0 && static_cast<uint32_t>(layer) < m_Memory.constant->m_LayerCount)
        return true;
    if (IsValid())
        ReportLogMessageFormat(kLogModeWarning, m_Controller != nullptr ? m_Controller->GetInstanceID() : 0, __LINE__,
                               "Invalid Layer Index '%d'", layer);
    return false;
}

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsValid() ? static_cast<int32_t>(m_Memory.constant->m_LayerCount) : 0;
}

StateMachineMemory* AnimatorControllerPlayable::GetLayerStateMachineMemory(int32_t layer) const
{
    if (!IsValid() || layer < 0 || static_cast<uint32_t>(layer) >= m_Memory.constant->m_LayerCount)
        return nullptr;
    return m_Memory.memory->m_StateMachineMemory[LayerAt(*m_Memory.constant, layer).m_StateMachineIndex].Get();
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    return memory != nullptr && memory->m_InTransition;
}

bool AnimatorControllerPlayable::GetStateInfo(int32_t layer, int32_t stateIndex, AnimatorStateInfo& info) const
{
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    if (memory == nullptr)
        return false;
    const StateMachineConstant& machine =
        *m_Memory.constant->m_StateMachineArray[LayerAt(*m_Memory.constant, layer).m_StateMachineIndex].Get();
    if (stateIndex < 0 || static_cast<uint32_t>(stateIndex) >= machine.m_StateCount)
        return false;
    const StateConstant& state = *machine.m_States[stateIndex].Get();
    info.m_Name = static_cast<int32_t>(state.m_Ids[0]);
    info.m_Path = static_cast<int32_t>(state.m_Ids[1]);
    info.m_FullPath = static_cast<int32_t>(state.m_Ids[2]);
    if (stateIndex == memory->m_CurrentStateIndex) {
        info.m_NormalizedTime = memory->m_CurrentStatePreviousTime;
        info.m_Length = memory->m_CurrentStateDuration;
        info.m_SpeedMultiplier = memory->m_CurrentStateSpeedModifier;
    } else if (stateIndex == memory->m_NextStateIndex) {
        info.m_NormalizedTime = memory->m_NextStatePreviousTime;
        info.m_Length = memory->m_NextStateDuration;
        info.m_SpeedMultiplier = memory->m_NextStateSpeedModifier;
    } else {
        info.m_NormalizedTime = 1.0f;
        info.m_Length = memory->m_ExitStateDuration;
        info.m_SpeedMultiplier = memory->m_ExitStateSpeedModifier;
    }
    info.m_Speed = state.m_Speed;
    info.m_Tag = static_cast<int32_t>(state.m_InfoId);
    info.m_Loop = state.m_InfoFlag;
    return true;
}

bool AnimatorControllerPlayable::GetStateInfoOfSlot(int32_t layer, int32_t slot, AnimatorStateInfo& info) const
{
    if (!CheckLayerIndex(layer))
        return false;
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    int32_t index = -1;
    if (slot == 0)
        index = memory->m_CurrentStateIndex;
    else if (slot == 1)
        index = memory->m_InTransition ? memory->m_NextStateIndex : -1;
    else
        index = memory->m_ExitStateIndex;
    return GetStateInfo(layer, index, info);
}

// The frame.

bool AnimatorControllerPlayable::ParametersUnchanged(const ValueArray& values)
{
    // A leading byte tells a copy from none.
    const size_t bools = values.m_BoolCount;
    const size_t ints = values.m_IntCount * sizeof(int32_t);
    const size_t floats = values.m_FloatCount * sizeof(float);
    const size_t size = 1 + bools + ints + floats;
    const uint8_t* parts[3] = {values.m_BoolValues.Get(), reinterpret_cast<const uint8_t*>(values.m_IntValues.Get()),
                               reinterpret_cast<const uint8_t*>(values.m_FloatValues.Get())};
    const size_t sizes[3] = {bools, ints, floats};
    bool same = m_SteadyValues.size() == size;
    if (!same)
        m_SteadyValues.resize(size);
    m_SteadyValues[0] = 1;
    size_t at = 1;
    for (int p = 0; p < 3; ++p) {
        if (sizes[p] != 0) {
            if (same && std::memcmp(m_SteadyValues.data() + at, parts[p], sizes[p]) != 0)
                same = false;
            if (!same)
                std::memcpy(m_SteadyValues.data() + at, parts[p], sizes[p]);
        }
        at += sizes[p];
    }
    return same;
}

void AnimatorControllerPlayable::SetPlayState(int32_t state)
{
    StorePlayState(state);
}

void AnimatorControllerPlayable::PrepareFrame(const DirectorFrameData& frame)
{
    SetInputsIdle(false);
    if (GetPlayState() == kPlayStatePlaying)
        UpdateController(frame, false);
}

void AnimatorControllerPlayable::UpdateController(const DirectorFrameData& frame, bool forced)
{
    if (!IsValid() || GetInputCount() == 0 || GetInput(0) == nullptr)
        return;
    CheckControllerChanged();
    if (!IsValid() || (!forced && m_Memory.memory->m_InPlayback))
        return;
    const float dt = static_cast<float>(frame.time - frame.previousTime);
    if (m_Memory.memory->m_FirstEval == 0 && dt != 0.0f)
        m_Memory.memory->m_FirstEval = 1;
    ControllerStep(dt);
}

void AnimatorControllerPlayable::ControllerStep(float deltaTime)
{
    SetInputsIdle(false);
    if (!IsValid() || m_Controller == nullptr || m_Controller->GetControllerConstant(true) == nullptr)
        return;
    const ControllerConstant& constant = *m_Memory.constant;
    ControllerMemory& memory = *m_Memory.memory;
    ControllerWorkspace& workspace = *m_Memory.workspace;
    ValueArray& values = *memory.m_Values.Get();
    if (workspace.m_TriggerFlags != nullptr)
        std::memset(workspace.m_TriggerFlags, 0, values.m_BoolCount);

    // The steady step repeats a machine's last step only while the parameters stay as it read
    // them; the plans follow the machines.
    const bool steady = m_FlatAllowed && ParametersUnchanged(values);
    uint32_t steadyMachines = 0;
    if (m_FlatAllowed && m_SteadyPlans.size() != constant.m_StateMachineCount)
        m_SteadyPlans.resize(constant.m_StateMachineCount);
    uint32_t overrideCount = 0;
    const ClipOverridePair* overrides = m_Controller->GetClipOverrides(overrideCount);
    const ControllerClipList clips = m_Controller->GetClipList();
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i) {
        const StateMachineConstant& machine = *constant.m_StateMachineArray[i].Get();
        StateMachineInput input;
        input.m_DeltaTime = deltaTime;
        input.m_ClipOverrides = overrides;
        input.m_ClipOverrideCount = overrideCount;
        input.m_Clips = clips;
        input.m_Speed = m_Memory.input->m_Speed;
        input.m_Values = &values;
        float* weights = workspace.m_MotionSetWeights;
        for (uint32_t s = 0; weights != nullptr && s < machine.m_MotionSetCount; ++s)
            weights[s] = 0.0f;
        for (uint32_t j = 0; j < constant.m_LayerCount; ++j) {
            const LayerConstant& layer = LayerAt(constant, j);
            if (layer.m_StateMachineIndex != i)
                continue;
            if (layer.m_MotionSetIndex == 0) {
                weights[0] = 1.0f;
                input.m_GotoState = &m_Memory.input->m_GotoStateRequests[j];
                input.m_LayerIndex = static_cast<int32_t>(j);
            } else {
                weights[layer.m_MotionSetIndex] = layer.m_SyncedTiming ? memory.m_LayerWeights[j] : 0.0f;
            }
        }
        // A machine no layer plays from its own motion set still gets a request to read.
        GotoStateRequest none{};
        if (input.m_GotoState == nullptr)
            input.m_GotoState = &none;
        input.m_MotionSetWeights = weights;
        input.m_FirstEval = static_cast<int32_t>(memory.m_FirstEval);
        input.m_Sender = this;
        StateMachineWorkspace& machineWorkspace = *workspace.m_StateMachineWorkspace[i];
        machineWorkspace.m_Values = constant.m_Values.Get();
        machineWorkspace.m_ConsumedTriggers = workspace.m_TriggerFlags;
        StateMachineOutput& output = *workspace.m_StateMachineOutput[i];
        const bool built = i + 1 < m_StateMixerStart.size();
        output.m_StateMixerCount = built ? m_StateMixerStart[i + 1] - m_StateMixerStart[i] : 0;
        output.m_StateMixers = built ? m_StateMixers.data() + m_StateMixerStart[i] : nullptr;
        StateMachineMemory& machineMemory = *memory.m_StateMachineMemory[i].Get();
        if (steady && RunSteadyStateStep(m_SteadyPlans[i], machine, input, output, machineMemory, machineWorkspace)) {
            ++m_SteadySteps;
            ++steadyMachines;
        } else {
            m_FlatPlanKept = false;
            EvaluateStateMachine(machine, input, output, machineMemory, machineWorkspace);
            machineMemory.m_ResetPlayableGraph = false;
            if (m_FlatAllowed)
                BuildSteadyStatePlan(machine, input, output, machineMemory, machineWorkspace, m_SteadyPlans[i]);
        }
        if (HasSenderFailed(input))
            return;
    }

    for (uint32_t b = 0; workspace.m_TriggerFlags != nullptr && b < values.m_BoolCount; ++b)
        if (workspace.m_TriggerFlags[b] != 0)
            values.m_BoolValues[b] = 0;

    AnimationLayerMixerPlayable* layers = GetLayerMixer();
    if (layers == nullptr)
        return;
    for (uint32_t l = 0; l < constant.m_LayerCount && static_cast<int32_t>(l) < layers->GetInputCount(); ++l) {
        const LayerConstant& layer = LayerAt(constant, l);
        float weight = 1.0f;
        if (l > 0) {
            const StateMachineMemory& machineMemory = *memory.m_StateMachineMemory[layer.m_StateMachineIndex].Get();
            const float* autoWeights = machineMemory.m_MotionSetAutoWeightArray.Get();
            const float autoWeight = autoWeights != nullptr && layer.m_MotionSetIndex < machineMemory.m_MotionSetCount
                                         ? autoWeights[layer.m_MotionSetIndex]
                                         : 1.0f;
            weight = autoWeight * memory.m_LayerWeights[l];
        }
        layers->SetInputWeight(static_cast<int32_t>(l), weight);
        if (l < layers->GetLayerRecordCount())
            layers->GetLayerRecord(static_cast<int32_t>(l)).additive =
                layer.m_BlendingMode == kLayerBlendingAdditive ? 1 : 0;
    }
    // Every machine repeated its last step and the layers keep their weights: every node of
    // the sub-graph has the inputs, weights and play state the last prepare pass found, none
    // has a frame step of its own (the clips are paused), so the pass need not go through them.
    const dynamic_array<PlayablePort>& layerPorts = layers->GetNode().m_Inputs;
    bool sameWeights = m_SteadyLayerWeights.size() == layerPorts.size();
    if (!sameWeights)
        m_SteadyLayerWeights.resize(layerPorts.size());
    for (size_t l = 0; l < layerPorts.size(); ++l) {
        sameWeights = sameWeights && m_SteadyLayerWeights[l] == layerPorts[l].weight;
        m_SteadyLayerWeights[l] = layerPorts[l].weight;
    }
    const bool idle = sameWeights && steadyMachines != 0 && steadyMachines == constant.m_StateMachineCount &&
                      HasBuiltSubGraph() && GetDirtySubGraphNodeCount() == 0;
    SetInputsIdle(idle);
    m_FlatPlanKept = m_FlatPlanKept && idle;
}

// Overrides.

ScriptingClassPtr AnimatorControllerPlayable::GetManagedClass() const
{
    return GetAnimationModuleScriptingClasses().animatorControllerPlayable;
}

void AnimatorControllerPlayable::OnDestroy()
{
    ReleaseFlatScratch();
    if (IsBound() && m_Controller != nullptr) {
        m_Controller = nullptr;
        Rebuild();
        SetThreadSafe(0);
    }
    AnimationPlayable::OnDestroy();
}

void AnimatorControllerPlayable::Evaluate(const EvaluationConstant& constant, const EvaluationInput& input,
                                          EvaluationOutput& output)
{
    if (!EvaluateFlat(constant, input, output))
        AnimationPlayable::Evaluate(constant, input, output);
    if (!IsValid() || m_ValueMap == nullptr || constant.valuesConstant == nullptr || output.state == nullptr ||
        output.state->m_Values == nullptr || m_Memory.constant->m_Values.IsNull())
        return;
    ValueArrayCopyByDestination(*m_Memory.constant->m_Values.Get(), *m_Memory.memory->m_Values.Get(),
                                *constant.valuesConstant, *output.state->m_Values, m_ValueMap);
}

namespace {

// At most this many clips blended in one layer take the flat path.
constexpr uint32_t kMaxFlatLayerClips = AnimatorFlatLayer::kMaxClips;
using FlatLayer = AnimatorFlatLayer;

// Whether two arrays (values or flags) that should follow one constant have its counts.
template <class A, class B> bool SameCounts(const A& a, const B& b)
{
    return a.m_PositionCount == b.m_PositionCount && a.m_QuaternionCount == b.m_QuaternionCount &&
           a.m_ScaleCount == b.m_ScaleCount && a.m_FloatCount == b.m_FloatCount && a.m_IntCount == b.m_IntCount;
}

// The clip playables node's inputs with a weight above 0 lead to, in port order, into layer;
// false when one leads elsewhere or there are too many.
bool WeightedClips(const Playable& node, FlatLayer& layer)
{
    layer.count = 0;
    for (const PlayablePort& port : node.GetNode().m_Inputs) {
        if (port.peer == nullptr || !(port.weight > 0.0f))
            continue;
        AnimationClipPlayable* clip = AnimationClipPlayable::FromPlayable(port.peer);
        if (clip == nullptr || layer.count == kMaxFlatLayerClips)
            return false;
        layer.clips[layer.count] = clip;
        layer.weights[layer.count] = port.weight;
        ++layer.count;
    }
    layer.direct = layer.count == 1 && layer.weights[0] == 1.0f;
    return true;
}

// A clip without its runtime records writes no values into its state: blended, its scratch
// state would carry another clip's.
bool BlendedClipsHoldRecords(const FlatLayer& layer)
{
    for (uint32_t c = 0; !layer.direct && c < layer.count; ++c)
        if (layer.clips[c]->GetHeldConstant() == nullptr)
            return false;
    return true;
}

} // namespace

void AnimatorControllerPlayable::ReleaseFlatScratch()
{
    velmora::memory::VelmoraAllocator& alloc = GetAllocator();
    for (AnimationNodeState* state : m_FlatStates)
        DestroyAnimationNodeState(state, alloc);
    m_FlatStates.clear();
    if (m_FlatBase != nullptr)
        DestroyValueArray(m_FlatBase, alloc);
    m_FlatBase = nullptr;
    m_FlatValues = nullptr;
}

bool AnimatorControllerPlayable::EvaluateFlat(const EvaluationConstant& constant, const EvaluationInput& input,
                                              EvaluationOutput& output)
{
    constexpr int32_t kMaxFlatLayers = 8;
    NodeState* out = output.state;
    if (!m_FlatAllowed || constant.human || constant.genericWithRootMotion || input.additive != 0 || out == nullptr ||
        out->m_Values == nullptr || out->m_Mask == nullptr || !IsValid() || !HasBuiltSubGraph() ||
        GetDirtySubGraphNodeCount() != 0)
        return false;
    AnimationLayerMixerPlayable& layers = *m_BuiltLayerMixer;
    const dynamic_array<PlayablePort>& layerPorts = layers.GetNode().m_Inputs;
    const int32_t layerCount = static_cast<int32_t>(layerPorts.size());
    if (layerCount < 1 || layerCount > kMaxFlatLayers ||
        m_LayerNodeStart.size() != static_cast<size_t>(layerCount) + 1 || !layers.RetainsLayerOutputs() ||
        layers.GetLayerOutputCount() != static_cast<size_t>(layerCount) ||
        layers.GetLayerRecordCount() < static_cast<size_t>(layerCount))
        return false;
    const ValueArray& values = *out->m_Values;
    if (!SameCounts(values, *out->m_Mask))
        return false;

    // The plan, from the weights as the state machine step left them. A layer the layer
    // mixer passes over (no weight) is left out as it would be.
    // While the sub-graph stayed idle the weights and wiring below the layer mixer's inputs are
    // those the kept plan read.
    const bool kept = m_FlatPlanKept && AreInputsIdle() && m_FlatPlan.size() == static_cast<size_t>(layerCount);
    if (!kept)
        m_FlatPlan.resize(static_cast<size_t>(layerCount));
    m_FlatPlanKept = false;
    FlatLayer* plan = m_FlatPlan.data();
    const AnimationLayerRecord* records[kMaxFlatLayers];
    uint32_t blended = 0;
    for (int32_t i = 0; i < layerCount; ++i) {
        FlatLayer& layer = plan[i];
        records[i] = nullptr;
        if (!kept) {
            layer.count = 0;
            layer.direct = false;
        }
        const size_t start = m_LayerNodeStart[static_cast<size_t>(i)];
        Playable* child = layerPorts[static_cast<size_t>(i)].peer;
        if (child == nullptr && layerCount == 1)
            return false;
        if (child == nullptr || (layerCount > 1 && !(layerPorts[static_cast<size_t>(i)].weight > 0.0f)))
            continue;
        if (child != m_LayerNodes[start] || m_LayerNodeStart[static_cast<size_t>(i) + 1] < start + 3)
            return false;
        const AnimationLayerRecord& record = layers.GetLayerRecord(i);
        const NodeState& state = layerCount == 1 ? *out : *layers.GetLayerOutput(i);
        if (record.additive != 0 || record.valueMask != nullptr || !SameCounts(values, *state.m_Values) ||
            !SameCounts(values, *state.m_Mask))
            return false;
        records[i] = &record;
        if (kept) {
            if (!BlendedClipsHoldRecords(layer))
                return false;
            if (!layer.direct)
                blended = layer.count > blended ? layer.count : blended;
            continue;
        }
        // The layer's mixer: nothing weighted, or one state mixer at weight 1 (no transition).
        Playable* picked = nullptr;
        for (const PlayablePort& port : child->GetNode().m_Inputs) {
            if (port.peer == nullptr || !(port.weight > 0.0f))
                continue;
            if (picked != nullptr || port.weight != 1.0f)
                return false;
            picked = port.peer;
        }
        if (picked == nullptr)
            continue;
        if ((picked != m_LayerNodes[start + 1] && picked != m_LayerNodes[start + 2]) ||
            !WeightedClips(*picked, layer) || !BlendedClipsHoldRecords(layer))
            return false;
        if (!layer.direct)
            blended = layer.count > blended ? layer.count : blended;
    }

    velmora::memory::VelmoraAllocator& alloc = GetAllocator();
    if (m_FlatValues != constant.valuesConstant)
        ReleaseFlatScratch();
    m_FlatValues = constant.valuesConstant;
    while (m_FlatStates.size() < blended) {
        AnimationNodeState* state = CreateAnimationNodeState(constant.valuesConstant, false, false, true, alloc);
        m_FlatStates.push_back(state);
        if (!SameCounts(values, *state->m_Values) || !SameCounts(values, *state->m_Mask))
            return false;
    }
    const ValueArray* base = constant.defaultValues;
    if (layerCount > 1 && base == nullptr) {
        if (m_FlatBase == nullptr)
            m_FlatBase = CreateValueArray(constant.valuesConstant, alloc);
        base = m_FlatBase;
    }
    if (layerCount > 1 && !SameCounts(values, *base))
        return false;

    const velmora::human::HumanPoseMask full = velmora::human::FullHumanPoseMask();
    const ValueArray* layerDefaults = layers.GetLayerOutput(0)->m_Values;
    if (layerCount > 1)
        ValueArrayMaskFill(*out->m_Mask, true);
    for (int32_t i = 0; i < layerCount; ++i) {
        if (records[i] == nullptr)
            continue;
        const FlatLayer& layer = plan[i];
        NodeState& target = layerCount == 1 ? *out : *layers.GetLayerOutput(i);
        const float layerWeight = layerPorts[static_cast<size_t>(i)].weight;
        if (layer.count == 0) {
            ValueArrayMaskFill(*target.m_Mask, false);
            continue;
        }
        const velmora::human::HumanPoseMask* mask =
            records[i]->humanPoseMask != nullptr ? records[i]->humanPoseMask
                                                 : (input.humanPoseMask != nullptr ? input.humanPoseMask : &full);
        const EvaluationInput layerInput{input.avatarInput, 0, mask, layerDefaults};
        if (layer.direct) {
            EvaluationOutput clipOutput{&target, 0};
            layer.clips[0]->Evaluate(constant, layerInput, clipOutput);
            output.footIK |= clipOutput.footIK;
            if (layerCount > 1)
                ValueArrayBlendLayer(*base, *target.m_Values, *target.m_Mask, false, *out->m_Values, *out->m_Mask,
                                     layerWeight);
            continue;
        }
        const ValueArray* inputs[kMaxFlatLayerClips];
        const ValueArrayMask* masks[kMaxFlatLayerClips];
        for (uint32_t c = 0; c < layer.count; ++c) {
            AnimationNodeState& state = *m_FlatStates[c];
            EvaluationOutput clipOutput{&state, 0};
            layer.clips[c]->Evaluate(constant, layerInput, clipOutput);
            output.footIK |= clipOutput.footIK;
            inputs[c] = state.m_Values;
            masks[c] = state.m_Mask;
        }
        const ValueArrayLayerTarget over{base, out->m_Values, out->m_Mask, layerWeight};
        ValueArrayBlendInputs(*target.m_Values, *target.m_Mask, inputs, masks, layer.weights, layer.count,
                              constant.defaultValues, layerCount > 1 ? &over : nullptr);
    }
    if (layerCount > 1)
        ValueArrayMaskInvert(*out->m_Mask);
    else
        CopyAnimationNodeState(*out, *layers.GetLayerOutput(0), false, false, full);
    m_FlatPlanKept = true;
    ++m_FlatEvaluations;
    return true;
}

void AnimatorControllerPlayable::CollectClips(dynamic_array<const AnimationClip*>& clips)
{
    if (!IsValid())
        return;
    const ControllerClipList list = m_Controller->GetClipList();
    for (uint32_t i = 0; i < list.m_Count; ++i)
        if (list.m_Clips[i] != nullptr)
            clips.push_back(list.m_Clips[i]);
}

void AnimatorControllerPlayable::PreEvaluate(const EvaluationConstant& constant, const NodeState& state)
{
    bool built = HasBuiltSubGraph();
    if (built) {
        // The engine's own rewiring is silent: a built node marked dirty was handed another
        // input from outside, so the lists may miss nodes now in the tree. From here on the
        // passes walk the tree.
        // The built nodes (the layer mixer among them) are counted as they turn dirty.
        if (GetDirtySubGraphNodeCount() != 0) {
            ForgetBuiltNodes();
            built = false;
        }
    }
    AnimationLayerMixerPlayable* layers = GetLayerMixer();
    if (!IsValid() || layers == nullptr)
        return;
    ClearTopologyDirty();
    layers->ClearTopologyDirty();
    for (int32_t i = 0; i < layers->GetInputCount(); ++i) {
        AnimationPlayable* source = FindAnimationInput(layers, i);
        if (source == nullptr)
            continue;
        const NodeState* retained = layers->GetLayerOutput(i);
        const NodeState& layerState = retained != nullptr ? *retained : state;
        const size_t layer = static_cast<size_t>(i);
        if (built && layer + 1 < m_LayerNodeStart.size() && m_LayerNodes[m_LayerNodeStart[layer]] == source) {
            // The layer's nodes as the walk from source reaches them, without the walk. Their
            // topology flags are clear: none was found dirty above.
            // Most frames request no capture: the flag is read here rather than in a call per pose.
            for (uint32_t p = m_LayerPoseStart[layer]; p < m_LayerPoseStart[layer + 1]; ++p)
                if (m_LayerPoses[p]->IsCaptureRequested())
                    m_LayerPoses[p]->CaptureIfRequested(constant, layerState);
        } else {
            source->PreEvaluate(constant, layerState);
        }
        if (static_cast<uint32_t>(i) < m_Memory.constant->m_LayerCount &&
            static_cast<size_t>(i) < layers->GetLayerRecordCount())
            layers->GetLayerRecord(i).humanPoseMask = &LayerAt(*m_Memory.constant, i).m_BodyMask;
    }
}

void AnimatorControllerPlayable::CollectEvents(dynamic_array<EventWindow>& events, float weight)
{
    // Only a clip with events adds a window: without one among the built clip playables the
    // walk would add nothing.
    if (HasBuiltSubGraph()) {
        const uint32_t epoch = AnimationClip::GetEventsEpoch();
        if (!m_SubGraphEventsKnown || m_SubGraphEventsEpoch != epoch) {
            bool anyEvents = false;
            for (const AnimationClipPlayable* clip : m_SubGraphClips)
                if (clip->GetClip() != nullptr && !clip->GetClip()->GetEvents().empty()) {
                    anyEvents = true;
                    break;
                }
            m_SubGraphHasEvents = anyEvents;
            m_SubGraphEventsEpoch = epoch;
            m_SubGraphEventsKnown = true;
        }
        if (!m_SubGraphHasEvents)
            return;
    }
    AnimationPlayable::CollectEvents(events, weight);
}

void AnimatorControllerPlayable::CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& list)
{
    list.push_back(this);
    AnimationPlayable::CollectControllerPlayables(list);
}

void AnimatorControllerPlayable::ReleaseBindings()
{
    m_FlatPlanKept = false;
    // A controller being destroyed is let go of (the Animator it tells releases its
    // bindings first); the playable stays, without a controller.
    if (m_Controller != nullptr && m_Controller->IsBeingDestroyed())
        SetController(nullptr);
    CheckControllerChanged();
    AnimationPlayable::ReleaseBindings();
}

void AnimatorControllerPlayable::LinkControllerUsers(DependencyList* users)
{
    if (users != nullptr && m_Controller != nullptr && !m_Controller->IsBeingDestroyed())
        AddDependency(*users, m_Controller->GetDependencies());
    AnimationPlayable::LinkControllerUsers(users);
}

void AnimatorControllerPlayable::DestroyWithAllocator(velmora::memory::Allocator& alloc)
{
    FreeStateMixers();
    AnimationPlayable::DestroyWithAllocator(alloc);
}

// Behaviours.

void AnimatorControllerPlayable::CreateStateMachineBehaviours(void* context)
{
    if (!IsValid() || !m_Behaviours.empty())
        return;
    uint32_t count = 0;
    const int32_t* behaviours = m_Controller->GetBehaviours(count);
    m_SenderRecord.context = static_cast<Object*>(context);
    m_SenderRecord.playable = this;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t id = behaviours[i];
        Object* behaviour = Object::IDToPointer(id);
        if (behaviour != nullptr && !IsSharedBetweenAnimators(behaviour)) {
            Object* clone = CloneObject(*behaviour);
            id = dynamic_cast<ScriptBehaviour*>(clone) != nullptr ? clone->GetInstanceID() : 0;
            if (clone != nullptr)
                clone->SetHideFlags(61);
        }
        m_Behaviours.push_back(id);
    }
    AnimationPlayable::CreateStateMachineBehaviours(context);
}

void AnimatorControllerPlayable::DestroyStateMachineBehaviours()
{
    for (int32_t id : m_Behaviours) {
        Object* behaviour = Object::IDToPointer(id);
        auto* script = dynamic_cast<ScriptBehaviour*>(behaviour);
        if (script != nullptr && script->GetClass() != nullptr && !IsSharedBetweenAnimators(script))
            DestroyObjectImmediate(script);
    }
    m_Behaviours.clear();
}

StateBehaviourTable AnimatorControllerPlayable::GetStateBehaviours() const
{
    return m_Controller != nullptr ? m_Controller->GetStateBehaviours() : StateBehaviourTable();
}

void AnimatorControllerPlayable::SendStateMachineMessage(const char* message, uint32_t stateMachineId,
                                                         int32_t layerIndex)
{
    const int32_t id =
        std::strcmp(message, "OnStateMachineEnter") == 0 ? kStateMachineEnterMessage : kStateMachineExitMessage;
    ::SendStateMachineMessage(m_SenderRecord, stateMachineId, layerIndex, id);
}
