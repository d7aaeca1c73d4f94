#include "Runtime/animation/playables/StateMachineBehaviourMessages.h"

#include <algorithm>

#include "Runtime/animation/AnimationScriptingClasses.h"
#include "Runtime/animation/RuntimeAnimatorController.h"
#include "Runtime/animation/playables/AnimatorControllerPlayable.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAssetCache.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

const char* const kMessageNames[] = {"OnStateEnter", "OnStateExit",         "OnStateUpdate",     "OnStateMove",
                                     "OnStateIK",    "OnStateMachineEnter", "OnStateMachineExit"};

// Methods the engine's StateMachineBehaviour (or a class above it) declares are not the
// script's own.
bool DeclaredByScript(ScriptingMethodPtr method)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingClassPtr base = engine.Class(engine.stateMachineBehaviour);
    ScriptingClassPtr declaring = ManagedMethodGetDeclaringClass(method);
    return base == nullptr || declaring == nullptr || !ManagedClassDerivesFrom(base, declaring);
}

bool ParametersAre(ScriptingMethodPtr method, std::initializer_list<ScriptingClassPtr> expected)
{
    int i = 0;
    for (ScriptingClassPtr klass : expected) {
        if (klass == nullptr || ManagedClassFromTypeRecord(ManagedMethodGetParameterTypeRecord(method, i)) != klass)
            return false;
        ++i;
    }
    return true;
}

ScriptingClassPtr Int32Class()
{
    const ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr ? manager->GetCommonClasses().int32 : nullptr;
}

// Wrong 3- or 4-parameter signatures count as absent, silently; other counts are taken.
ScriptingMethodPtr LookupStateMessage(ScriptingMethodPtr method, ScriptingClassPtr, Object*)
{
    if (method == nullptr || !DeclaredByScript(method))
        return nullptr;
    const AnimationScriptingClasses& animation = GetAnimationModuleScriptingClasses();
    switch (ManagedMethodGetParameterCount(method)) {
    case 4:
        return ParametersAre(method, {animation.animator, animation.animatorStateInfo, Int32Class(),
                                      animation.animatorControllerPlayable})
                   ? method
                   : nullptr;
    case 3:
        return ParametersAre(method, {animation.animator, animation.animatorStateInfo, Int32Class()}) ? method
                                                                                                      : nullptr;
    default:
        return method;
    }
}

ScriptingMethodPtr LookupStateMachineMessage(ScriptingMethodPtr method, ScriptingClassPtr, Object*)
{
    if (method == nullptr || !DeclaredByScript(method))
        return nullptr;
    const AnimationScriptingClasses& animation = GetAnimationModuleScriptingClasses();
    switch (ManagedMethodGetParameterCount(method)) {
    case 3:
        return ParametersAre(method, {animation.animator, Int32Class(), animation.animatorControllerPlayable})
                   ? method
                   : nullptr;
    case 2:
        return ParametersAre(method, {animation.animator, Int32Class()}) ? method : nullptr;
    default:
        return method;
    }
}

struct DispatchArguments
{
    const AnimatorStateInfo* info = nullptr;
    uint32_t stateMachineId = 0;
    int32_t layerIndex = 0;
    // The parameter count that admits the playable argument.
    int playableParameterCount = 0;
};

bool KeyLess(const StateBehaviourEntry& entry, uint32_t key, int32_t subKey)
{
    return entry.m_Key < key || (entry.m_Key == key && entry.m_SubKey < subKey);
}

bool Dispatch(const StateMachineBehaviourSenderRecord& sender, uint32_t key, const DispatchArguments& arguments,
              int32_t messageId)
{
    AnimatorControllerPlayable* playable = sender.playable;
    if (playable == nullptr)
        return false;
    const dynamic_array<int32_t>& behaviours = playable->GetBehaviourList();
    const StateBehaviourTable table = playable->GetStateBehaviours();
    if (table.m_Entries == nullptr)
        return false;
    const StateBehaviourEntry* end = table.m_Entries + table.m_EntryCount;
    const StateBehaviourEntry* entry =
        std::lower_bound(table.m_Entries, end, 0,
                         [&](const StateBehaviourEntry& e, int) { return KeyLess(e, key, arguments.layerIndex); });
    if (entry == end || entry->m_Key != key || entry->m_SubKey != arguments.layerIndex)
        return false;
    // The state's behaviours by instance id, taken before the first call: a callback may
    // destroy the controller whose table this is, or a behaviour (see ScriptingInvocation.h).
    dynamic_array<int32_t> stateBehaviours(kMemLabelTempAlloc);
    for (uint32_t i = entry->m_First; i < entry->m_First + entry->m_Count && i < table.m_IndexCount; ++i) {
        const uint32_t index = table.m_Indexes[i];
        if (index < behaviours.size())
            stateBehaviours.push_back(behaviours[index]);
    }
    bool anyFinished = false;
    for (int32_t behaviourID : stateBehaviours) {
        // A callback may have taken the controller away, or given the playable another one.
        if (!playable->IsValid() || playable->GetStateBehaviours().m_Entries != table.m_Entries)
            break;
        auto* behaviour = dynamic_cast<ScriptBehaviour*>(Object::IDToPointer(behaviourID));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr || !behaviour->GetEnabled())
            continue;
        const int32_t slot = StateMachineMessageSlot(messageId);
        if (slot < 0) {
            ReportLogMessageFormat(kLogModeWarning, sender.context != nullptr ? sender.context->GetInstanceID() : 0,
                                   __LINE__, "Unknow Message ID: %x", messageId);
            continue;
        }
        ScriptAssetCache* cache = behaviour->GetCache();
        ScriptingMethodPtr method = cache != nullptr ? cache->GetMethod(slot) : nullptr;
        if (method == nullptr)
            continue;
        ScriptingInvocation call(behaviour->GetInstance(), method);
        call.m_ObjectInstanceIDContextForException = behaviour->GetInstanceID();
        call.m_Arguments.PushObject(sender.context != nullptr ? GetManagedWrapper(sender.context) : nullptr);
        // State messages: (Animator, state information, layer); state-machine messages:
        // (Animator, state-machine id).
        if (arguments.info != nullptr) {
            call.m_Arguments.PushStruct(const_cast<AnimatorStateInfo*>(arguments.info));
            call.m_Arguments.PushInt(arguments.layerIndex);
        } else {
            call.m_Arguments.PushInt(static_cast<int32_t>(arguments.stateMachineId));
        }
        PlayableHandle handle;
        if (ManagedMethodGetParameterCount(method) == arguments.playableParameterCount) {
            handle = playable->GetHandle();
            call.m_Arguments.PushStruct(&handle);
        }
        ScriptingObjectPtr exception = nullptr;
        call.Call(&exception);
        anyFinished = anyFinished || exception == nullptr;
    }
    return anyFinished;
}

} // namespace

void RegisterStateMachineBehaviourMessages()
{
    for (int32_t i = 0; i < 7; ++i)
        RegisterExtraMessageMethod(kFirstStateMachineMessageSlot + i,
                                   i < 5 ? &LookupStateMessage : &LookupStateMachineMessage, kMessageNames[i]);
}

int32_t StateMachineMessageSlot(int32_t messageId)
{
    for (int32_t i = 0; i < 7; ++i)
        if (messageId == (1 << i))
            return kFirstStateMachineMessageSlot + i;
    return -1;
}

bool SendStateMessage(const StateMachineBehaviourSenderRecord& sender, const AnimatorStateInfo& info,
                      int32_t layerIndex, int32_t messageId)
{
    DispatchArguments arguments{&info, 0, layerIndex, 4};
    return Dispatch(sender, static_cast<uint32_t>(info.m_FullPath), arguments, messageId);
}

bool SendStateMachineMessage(const StateMachineBehaviourSenderRecord& sender, uint32_t stateMachineId,
                             int32_t layerIndex, int32_t messageId)
{
    DispatchArguments arguments{nullptr, stateMachineId, layerIndex, 3};
    return Dispatch(sender, stateMachineId, arguments, messageId);
}
