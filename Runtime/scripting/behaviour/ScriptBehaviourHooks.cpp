// The script component's entries of the object model's scripting table, its class
// registration, and the loading hooks (the binder of loaded script components and the
// execution order of their scripts).
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/behaviour/ScriptCoroutine.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include <cstdio>

#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"

namespace {

ScriptBehaviour* AsBehaviour(Object* object)
{
    return object != nullptr && object->GetClassID() == ScriptBehaviour::kClassID
               ? static_cast<ScriptBehaviour*>(object)
               : nullptr;
}

ScriptingClassPtr BehaviourScriptClass(Component* component)
{
    ScriptBehaviour* behaviour = AsBehaviour(component);
    return behaviour != nullptr ? behaviour->GetClass() : nullptr;
}

ScriptingClassPtr BehaviourInstanceClass(Component* component)
{
    ScriptBehaviour* behaviour = AsBehaviour(component);
    return behaviour != nullptr && behaviour->GetInstance() != nullptr ? ManagedObjectGetClass(behaviour->GetInstance())
                                                                       : nullptr;
}

// The texts live in a per-thread buffer until the next call on that thread.
const char* BehaviourScriptClassName(Component* component)
{
    thread_local EngineString text;
    ScriptBehaviour* behaviour = AsBehaviour(component);
    text = behaviour != nullptr ? behaviour->ScriptClassNameText() : EngineString();
    return text.c_str();
}

const char* BehaviourQualifiedClassName(Component* component)
{
    thread_local EngineString text;
    ScriptBehaviour* behaviour = AsBehaviour(component);
    text = behaviour != nullptr ? behaviour->GetFullScriptClassName() : EngineString();
    return text.c_str();
}

bool BehaviourIsBeingDestroyed(Component* component)
{
    ScriptBehaviour* behaviour = AsBehaviour(component);
    return behaviour != nullptr && behaviour->IsBeingDestroyed();
}

void BindBehaviourToScript(Component* component, int32_t scriptInstanceID)
{
    if (ScriptBehaviour* behaviour = AsBehaviour(component))
        behaviour->SetScript(scriptInstanceID);
}

void BindBehaviourToClass(Component* component, ScriptingClassPtr klass)
{
    if (ScriptBehaviour* behaviour = AsBehaviour(component))
        CreateManagedAssetInstanceChecked(*behaviour, klass, nullptr);
}

int32_t BehaviourScriptInstanceID(Component* component)
{
    ScriptBehaviour* behaviour = AsBehaviour(component);
    return behaviour != nullptr ? behaviour->GetScriptInstanceID() : 0;
}

void BehaviourKeptObjects(Component* component, dynamic_array<ScriptingObjectPtr>& out)
{
    ScriptBehaviour* behaviour = AsBehaviour(component);
    if (behaviour == nullptr)
        return;
    for (ScriptCoroutine* c = behaviour->GetCoroutineListHead(); c != nullptr; c = c->next)
        out.push_back(c->enumerator);
}

bool BehaviourPrepareForUnload(Component* component)
{
    ScriptBehaviour* behaviour = AsBehaviour(component);
    return behaviour != nullptr && behaviour->CallOnDisableForUnload();
}

void BehaviourCloneInstance(Component* clone, Component* source)
{
    ScriptBehaviour* to = AsBehaviour(clone);
    ScriptBehaviour* from = AsBehaviour(source);
    if (to != nullptr && from != nullptr)
        to->CopyScriptFrom(*from);
}

// May run on the preload thread (attached to the runtime).
void BindLoadedScript(Object* component, int32_t scriptInstanceID, Object* script)
{
    if (ScriptBehaviour* behaviour = AsBehaviour(component))
        behaviour->BindLoadedScript(scriptInstanceID, script);
}

int ScriptExecutionOrder(Object* object)
{
    ScriptBehaviour* behaviour = AsBehaviour(object);
    if (behaviour == nullptr)
        return 0;
    Object* script = Object::IDToPointer(behaviour->GetScriptInstanceID());
    return script != nullptr && script->GetClassID() == ScriptAsset::kClassID
               ? static_cast<ScriptAsset*>(script)->GetExecutionOrder()
               : 0;
}

bool ScriptClassNameOfObjectHook(Object& object, char* out, size_t size)
{
    ScriptBehaviour* behaviour = AsBehaviour(&object);
    if (behaviour == nullptr || behaviour->GetClass() == nullptr)
        return false;
    const EngineString name = behaviour->GetFullScriptClassName();
    std::snprintf(out, size, "%s", name.c_str());
    return true;
}

void HandleMessage(Object* receiver, int messageID, MessagePayload* data)
{
    if (ScriptBehaviour* behaviour = AsBehaviour(receiver))
        behaviour->HandleNotifyMessage(messageID, data);
}

bool CanHandleMessage(Object* receiver, int messageID)
{
    ScriptBehaviour* behaviour = AsBehaviour(receiver);
    return behaviour != nullptr && behaviour->WillHandleMessage(messageID);
}

// Every script-receivable message goes to the script of a script component.
void InitializeScriptBehaviourClass()
{
    SetMessageFallbackHandler(ScriptBehaviour::kClassID, &HandleMessage, &CanHandleMessage);
}

} // namespace

void InstallScriptBehaviourHooks()
{
    ScriptingHooks hooks = GetScriptingHooks();
    hooks.behaviourScriptClass = &BehaviourScriptClass;
    hooks.behaviourInstanceClass = &BehaviourInstanceClass;
    hooks.behaviourScriptClassName = &BehaviourScriptClassName;
    hooks.behaviourQualifiedClassName = &BehaviourQualifiedClassName;
    hooks.behaviourIsBeingDestroyed = &BehaviourIsBeingDestroyed;
    hooks.bindBehaviourToScript = &BindBehaviourToScript;
    hooks.bindBehaviourToClass = &BindBehaviourToClass;
    hooks.behaviourScriptInstanceID = &BehaviourScriptInstanceID;
    hooks.behaviourKeptObjects = &BehaviourKeptObjects;
    hooks.behaviourPrepareForUnload = &BehaviourPrepareForUnload;
    hooks.behaviourCloneInstance = &BehaviourCloneInstance;
    SetScriptingHooks(hooks);
    SetLoadedScriptBinder(&BindLoadedScript);
    SetScriptExecutionOrderFunction(&ScriptExecutionOrder);
    SetScriptClassNameOfObjectFunction(&ScriptClassNameOfObjectHook);
}

void RegisterScriptBehaviourClass()
{
    // A test's stand-in keeps its id.
    if (FindRegisterTypeFunction(ScriptBehaviour::kClassID) == nullptr)
        RegisterClassID(ScriptBehaviour::kClassID, &ScriptBehaviour::RegisterTypeOnce, &InitializeScriptBehaviourClass,
                        nullptr, nullptr);
}
