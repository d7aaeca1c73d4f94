#include "Runtime/scripting/ScriptingBridge.h"

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/ScriptAssetCache.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedReferenceWalk.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/serialization/TransferCommandTable.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"

namespace {

ScriptingClassPtr ManagedClassForClassIDHook(int32_t classID)
{
    ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr ? manager->ManagedClassForClassID(classID) : nullptr;
}

ScriptingClassPtr EngineScriptBehaviourClass()
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    return engine.Class(engine.scriptBehaviour);
}

ScriptingClassPtr ClassForbiddingMultiple(ScriptingClassPtr klass)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingMethodPtr method = engine.Method(engine.attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion);
    if (method == nullptr || klass == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.m_Arguments.PushObject(ManagedClassGetSystemType(klass));
    ScriptingObjectPtr exception = nullptr;
    return ManagedClassFromSystemType(invocation.Call(&exception));
}

void RequiredClassesOfScript(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingMethodPtr method = engine.Method(engine.attributeHelperEngine_GetRequiredComponents);
    if (method == nullptr || klass == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.m_Arguments.PushObject(ManagedClassGetSystemType(klass));
    ScriptingObjectPtr exception = nullptr;
    ScriptingArrayPtr types = reinterpret_cast<ScriptingArrayPtr>(invocation.Call(&exception));
    for (int32_t i = 0, n = ManagedArrayLength(types); i < n; ++i) {
        if (ScriptingClassPtr required = ManagedClassFromSystemType(ManagedArrayGetReference(types, i)))
            out.push_back(required);
    }
}

// Scene notifications to the managed scene manager; a scene goes as its handle (the one
// field of the managed Scene value).
void CallSceneMethod(const void* entry, int32_t first, int32_t second, int count)
{
    ScriptingMethodPtr method = GetEngineScriptingClasses().Method(entry);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.m_Arguments.PushInt(first);
    if (count == 2)
        invocation.m_Arguments.PushInt(second);
    ScriptingObjectPtr exception = nullptr;
    invocation.Call(&exception);
}

void SceneLoaded(int32_t sceneHandle, int32_t loadMode)
{
    CallSceneMethod(GetEngineScriptingClasses().sceneManager_Internal_SceneLoaded, sceneHandle, loadMode, 2);
}

void SceneUnloaded(int32_t sceneHandle)
{
    CallSceneMethod(GetEngineScriptingClasses().sceneManager_Internal_SceneUnloaded, sceneHandle, 0, 1);
}

void ActiveSceneChanged(int32_t previousSceneHandle, int32_t newSceneHandle)
{
    CallSceneMethod(GetEngineScriptingClasses().sceneManager_Internal_ActiveSceneChanged, previousSceneHandle,
                    newSceneHandle, 2);
}

ScriptAsset* AsScript(Object* script)
{
    return script != nullptr && script->GetClassID() == ScriptAsset::kClassID ? static_cast<ScriptAsset*>(script)
                                                                              : nullptr;
}

ScriptingClassPtr ScriptGetClass(Object* script)
{
    ScriptAsset* asset = AsScript(script);
    return asset != nullptr ? asset->GetClass() : nullptr;
}

int ScriptTypeCode(Object* script)
{
    ScriptAsset* asset = AsScript(script);
    return asset != nullptr ? asset->GetScriptType() : kScriptTypeNotInitialized;
}

bool ScriptIsEditorScript(Object* script)
{
    ScriptAsset* asset = AsScript(script);
    return asset != nullptr && asset->IsEditorScript();
}

const char* ScriptName(Object* script)
{
    ScriptAsset* asset = AsScript(script);
    return asset != nullptr ? asset->GetClassNameString().c_str() : "";
}

Object* FindScriptByClassNameHook(const char* className)
{
    ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr ? manager->FindScriptByClassName(className) : nullptr;
}

Object* FindScriptForClassHook(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr ? manager->FindScriptByClass(klass) : nullptr;
}

Object* CreateRuntimeScript(ScriptingClassPtr klass)
{
    return CreateScriptAssetForClass(klass);
}

} // namespace

// The player loop's mouse-event step: SendMouseEvents.DoSendMouseEvents with render-texture
// cameras skipped.
static void SendMouseEventsFromPlayerLoop()
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingMethodPtr method = engine.Method(engine.sendMouseEvents_DoSendMouseEvents);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.m_Arguments.PushInt(1);
    ScriptingObjectPtr exception = nullptr;
    invocation.Call(&exception);
}

void InstallScriptingBridge()
{
    GetPlayerLoopCallbacks().sendMouseEvents = &SendMouseEventsFromPlayerLoop;
    ScriptingHooks hooks = GetScriptingHooks();
    hooks.classDerivesFrom = &ManagedClassDerivesFrom;
    hooks.classGetName = &ManagedClassGetName;
    hooks.classGetNamespace = &ManagedClassGetNamespace;
    hooks.classFromSystemType = &ManagedClassFromSystemType;
    hooks.scriptGetClass = &ScriptGetClass;
    hooks.scriptTypeCode = &ScriptTypeCode;
    hooks.scriptIsEditorScript = &ScriptIsEditorScript;
    hooks.scriptName = &ScriptName;
    hooks.findScriptByClassName = &FindScriptByClassNameHook;
    hooks.findScriptForClass = &FindScriptForClassHook;
    hooks.createRuntimeScript = &CreateRuntimeScript;
    hooks.managedClassForClassID = &ManagedClassForClassIDHook;
    hooks.engineScriptBehaviourClass = &EngineScriptBehaviourClass;
    hooks.classForbiddingMultiple = &ClassForbiddingMultiple;
    hooks.requiredClassesOfScript = &RequiredClassesOfScript;
    hooks.getManagedWrapper = &GetManagedWrapper;
    hooks.sceneLoaded = &SceneLoaded;
    hooks.sceneUnloaded = &SceneUnloaded;
    hooks.activeSceneChanged = &ActiveSceneChanged;
    SetScriptingHooks(hooks);
    InstallScriptBehaviourHooks();
    InstallManagedReferenceWalk();
    SetDeferredReferenceResolver(&ResolveDeferredScriptReferences);
    InstallScriptingThreadAttachFunctions();
}
