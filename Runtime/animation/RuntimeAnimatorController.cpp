#include "Runtime/animation/RuntimeAnimatorController.h"

#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/playables/StateMachineBehaviourMessages.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/objects/EngineClassRegistration.h"

VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(RuntimeAnimatorController)
VORLA_REGISTER_ENGINE_CLASS(RuntimeAnimatorController, &RegisterStateMachineBehaviourMessages, nullptr, nullptr);

using namespace velmora::animation;
using velmora::OffsetPtr;

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_ClipDependencies(this, &RuntimeAnimatorController::OnClipChanged),
      m_BindingAllocator(kMemLabelAnimation)
{
}

void RuntimeAnimatorController::OnClipChanged(void* owner)
{
    static_cast<RuntimeAnimatorController*>(owner)->NotifyChanged();
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    // Normally done by the clean-up; a controller freed without it still tells its users.
    m_BeingDestroyed = true;
    m_Dependencies.Release();
    ClearDependencies(m_ClipDependencies);
    ReleaseClipSetBindings();
}

void RuntimeAnimatorController::CleanupOnMainThread()
{
    // The controller no longer resolves here: the dependants rebind without it.
    m_BeingDestroyed = true;
    m_Dependencies.Release();
    ClearDependencies(m_ClipDependencies);
    ReleaseClipSetBindings();
    NamedObject::CleanupOnMainThread();
}

const ClipSetBindings* RuntimeAnimatorController::GetClipSetBindings()
{
    if (!m_ClipSetBindingsBuilt) {
        m_ClipSetBindingsBuilt = true;
        const ControllerClipList clips = GetClipList();
        ClearDependencies(m_ClipDependencies);
        if (clips.m_Count != 0 && clips.m_Clips != nullptr) {
            m_ClipSetBindings = CreateClipSetBindings(clips.m_Clips, clips.m_Count, m_BindingAllocator);
            for (uint32_t i = 0; i < clips.m_Count; ++i)
                if (clips.m_Clips[i] != nullptr && !clips.m_Clips[i]->IsBeingDestroyed())
                    AddDependency(m_ClipDependencies, clips.m_Clips[i]->GetDependencies());
        }
    }
    return m_ClipSetBindings;
}

void RuntimeAnimatorController::ReleaseClipSetBindings()
{
    if (m_ClipSetBindings != nullptr)
        DestroyClipSetBindings(m_ClipSetBindings, m_BindingAllocator);
    m_ClipSetBindings = nullptr;
    m_ClipSetBindingsBuilt = false;
}

void RuntimeAnimatorController::NotifyChanged()
{
    // The dependants rebind against new bindings; the old ones go once they let go of them.
    ClipSetBindings* old = m_ClipSetBindings;
    m_ClipSetBindings = nullptr;
    m_ClipSetBindingsBuilt = false;
    m_Dependencies.NotifyChanged();
    if (old != nullptr)
        DestroyClipSetBindings(old, m_BindingAllocator);
}

namespace {

// Entries per value type, for the slot check.
struct TypeCounts
{
    uint32_t counts[10] = {};
};

bool DestinationValid(const StateMachineConstant& machine, uint32_t destination)
{
    if (destination == kNoDestination)
        return true;
    if (destination >= kSelectorStateEncoding)
        return destination - kSelectorStateEncoding < machine.m_SelectorCount;
    return destination < machine.m_StateCount;
}

bool TransitionsValid(const StateMachineConstant& machine, uint32_t count,
                      const OffsetPtr<OffsetPtr<TransitionConstant>>& list)
{
    if (count != 0 && list.IsNull())
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const TransitionConstant* t = list[i].Get();
        if (t == nullptr || !DestinationValid(machine, t->m_Destination) ||
            (t->m_ConditionCount != 0 && t->m_Conditions.IsNull()))
            return false;
    }
    return true;
}

bool BlendTreeValid(const BlendTreeConstant& tree)
{
    if (tree.m_NodeCount == 0 || tree.m_NodeArray.IsNull())
        return false;
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n) {
        const BlendTreeNodeConstant* node = tree.m_NodeArray[n].Get();
        if (node == nullptr || (node->m_ChildCount != 0 && node->m_ChildIndices.IsNull()))
            return false;
        // Children come after their parent, inside the node array.
        for (uint32_t c = 0; c < node->m_ChildCount; ++c)
            if (node->m_ChildIndices[c] <= n || node->m_ChildIndices[c] >= tree.m_NodeCount)
                return false;
        if (node->m_ChildCount == 0)
            continue;
        uint32_t dataCount = node->m_ChildCount;
        switch (node->m_BlendType) {
        case kBlend1D:
            dataCount = node->m_Blend1dData.IsNull() ? 0 : node->m_Blend1dData->m_ChildCount;
            break;
        case kBlend2DSimpleDirectional:
        case kBlend2DFreeformDirectional:
        case kBlend2DFreeformCartesian:
            dataCount = node->m_Blend2dData.IsNull() ? 0 : node->m_Blend2dData->m_ChildCount;
            break;
        case kBlendDirect:
            dataCount = node->m_BlendDirectData.IsNull() ? 0 : node->m_BlendDirectData->m_ChildCount;
            break;
        default:
            return false;
        }
        if (dataCount != node->m_ChildCount)
            return false;
    }
    return true;
}

bool StateValid(const StateMachineConstant& machine, const StateConstant& state)
{
    if (!TransitionsValid(machine, state.m_TransitionCount, state.m_Transitions))
        return false;
    if (state.m_BlendTreeIndexCount < machine.m_MotionSetCount ||
        (state.m_BlendTreeIndexCount != 0 && state.m_BlendTreeIndices.IsNull()) ||
        (state.m_BlendTreeCount != 0 && state.m_BlendTrees.IsNull()))
        return false;
    for (uint32_t i = 0; i < state.m_BlendTreeIndexCount; ++i) {
        const int32_t index = state.m_BlendTreeIndices[i];
        if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) >= state.m_BlendTreeCount))
            return false;
    }
    for (uint32_t i = 0; i < state.m_BlendTreeCount; ++i)
        if (state.m_BlendTrees[i].IsNull() || !BlendTreeValid(*state.m_BlendTrees[i].Get()))
            return false;
    return true;
}

bool StateMachineValid(const StateMachineConstant& machine)
{
    if (machine.m_StateCount == 0 || machine.m_States.IsNull() || machine.m_StartState >= machine.m_StateCount ||
        machine.m_MotionSetCount == 0)
        return false;
    for (uint32_t s = 0; s < machine.m_StateCount; ++s)
        if (machine.m_States[s].IsNull() || !StateValid(machine, *machine.m_States[s].Get()))
            return false;
    if (!TransitionsValid(machine, machine.m_AnyStateTransitionCount, machine.m_AnyStateTransitions))
        return false;
    if (machine.m_SelectorCount != 0 && machine.m_Selectors.IsNull())
        return false;
    for (uint32_t i = 0; i < machine.m_SelectorCount; ++i) {
        const SelectorConstant* selector = machine.m_Selectors[i].Get();
        if (selector == nullptr ||
            (selector->m_SelectorTransitionCount != 0 && selector->m_SelectorTransitions.IsNull()))
            return false;
        for (uint32_t t = 0; t < selector->m_SelectorTransitionCount; ++t) {
            const SelectorTransitionConstant* transition = selector->m_SelectorTransitions[t].Get();
            if (transition == nullptr || !DestinationValid(machine, transition->m_Destination))
                return false;
        }
    }
    return true;
}

bool ValuesValid(const ValueArrayConstant* values)
{
    if (values == nullptr)
        return true;
    if (values->m_Count != 0 && values->m_ValueArray.IsNull())
        return false;
    TypeCounts counts;
    for (uint32_t i = 0; i < values->m_Count; ++i) {
        uint32_t type = values->m_ValueArray[i].m_Type;
        if (type == kTriggerType)
            type = kBoolType;
        if (type < 10)
            ++counts.counts[type];
    }
    for (uint32_t i = 0; i < values->m_Count; ++i) {
        uint32_t type = values->m_ValueArray[i].m_Type;
        if (type == kTriggerType)
            type = kBoolType;
        if (type < 10 && values->m_ValueArray[i].m_Index >= counts.counts[type])
            return false;
    }
    return true;
}

} // namespace

bool IsControllerConstantValid(const ControllerConstant& constant)
{
    if ((constant.m_LayerCount != 0 && constant.m_LayerArray.IsNull()) ||
        (constant.m_StateMachineCount != 0 && constant.m_StateMachineArray.IsNull()))
        return false;
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
        if (constant.m_StateMachineArray[m].IsNull() || !StateMachineValid(*constant.m_StateMachineArray[m].Get()))
            return false;
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l) {
        const LayerConstant* layer = constant.m_LayerArray[l].Get();
        if (layer == nullptr || layer->m_StateMachineIndex >= constant.m_StateMachineCount ||
            layer->m_MotionSetIndex >= constant.m_StateMachineArray[layer->m_StateMachineIndex]->m_MotionSetCount)
            return false;
    }
    return ValuesValid(constant.m_Values.Get());
}
