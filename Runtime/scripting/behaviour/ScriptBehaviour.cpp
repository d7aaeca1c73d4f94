#include "Runtime/scripting/behaviour/ScriptBehaviour.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/Physics2DInterface.h"
#include "Runtime/foundation/modules/PhysicsInterface.h"
#include "Runtime/objects/ObjectSlotPool.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/BehaviourManager.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessage.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/messages/MessageRegistry.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/ScriptAssetCache.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptCoroutine.h"
#include "Runtime/scripting/behaviour/ScriptImageEffects.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/serialization/TransferCommandTable.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/PPtrRemapTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"
#include "Runtime/text-and-ui/imgui/IIMGUI.h"

namespace {

// Script components made one after another lie one slot apart, in the order they join the
// update lists, and each starts on a cache line (what a frame's call reads is at the
// front). Never destroyed: behaviours may still be freed while the program exits.
ObjectSlotPool& GetScriptBehaviourPool()
{
    alignas(ObjectSlotPool) static unsigned char storage[sizeof(ObjectSlotPool)];
    static ObjectSlotPool* pool = new (storage)
        ObjectSlotPool(sizeof(ScriptBehaviour), alignof(ScriptBehaviour), kMemLabelBaseObject, "ScriptBehaviour");
    return *pool;
}

void* AllocateScriptBehaviourStorage(size_t size, MemoryLabel label)
{
    return GetScriptBehaviourPool().Allocate(size, label);
}

void FreeScriptBehaviourStorage(void* memory, MemoryLabel label)
{
    GetScriptBehaviourPool().Free(memory, label);
}

} // namespace

VORLA_IMPLEMENT_OBJECT_CLASS_WITH_STORAGE(ScriptBehaviour, AllocateScriptBehaviourStorage, FreeScriptBehaviourStorage)

void ReportBehaviourMessage(const char* message, int32_t mode, int32_t instanceID)
{
    ReportLogMessage(message, 0, "", 0, mode, instanceID, 0, 0);
}

ObjectSlotPool::Counts GetScriptBehaviourStorageCounts()
{
    return GetScriptBehaviourPool().GetCounts();
}

namespace {

const int32_t kWarningMode = 512;
const int32_t kErrorMode = 1;
const int kStartDelayedMode = kDelayedCallFixedStep | kDelayedCallFrame | kDelayedCallFrameStart;

BehaviourListNode* gRenderObjectList = nullptr;

// The live script object; with allowLoad (main thread, outside reads) a stored one is loaded.
ScriptAsset* ResolveScript(int32_t instanceID, bool allowLoad = false)
{
    if (instanceID == 0)
        return nullptr;
    LockInstanceIDMap();
    Object* object = Object::IDToPointer(instanceID);
    UnlockInstanceIDMap();
    if (object == nullptr && allowLoad)
        object = PPtrToObject(instanceID);
    return object != nullptr && IsDerivedFrom(object, ScriptAsset::kClassID) ? static_cast<ScriptAsset*>(object)
                                                                             : nullptr;
}

// The script's class; a script read on a loading thread has not resolved it yet, so its
// names are looked up.
ScriptingClassPtr ScriptClassOf(ScriptAsset* asset)
{
    if (asset == nullptr)
        return nullptr;
    if (ScriptingClassPtr klass = asset->GetClass())
        return klass;
    if (asset->GetClassNameString().empty())
        return nullptr;
    return ManagedClassFromNamespaceAndName(asset->GetAssemblyName().c_str(), asset->GetNamespace().c_str(),
                                            asset->GetClassNameString().c_str());
}

int DoStartCallback(Object* object, void*)
{
    static_cast<ScriptBehaviour*>(object)->DoStart();
    return 1;
}

int InvokeCallback(Object* object, void* name)
{
    ScriptBehaviour* behaviour = static_cast<ScriptBehaviour*>(object);
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallMethodInactive(static_cast<const char*>(name));
    return 1;
}

void FreeInvokeName(void* name)
{
    std::free(name);
}

bool MatchInvokeName(void* userData, void* name)
{
    return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(name)) == 0;
}

int PrimitiveKind(ScriptingObjectPtr object)
{
    return object != nullptr ? ManagedTypeRecordGetKind(ManagedClassGetTypeRecord(ManagedObjectGetClass(object))) : 0;
}

// float or double to int32: NaN and values outside int32 give INT32_MIN.
int32_t TruncateToInt32(double value)
{
    if (std::isnan(value) || value >= 2147483648.0 || value < -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

ScriptBehaviour::ScriptBehaviour(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_CheckedFrameSlots(0), m_UpdateNode(this), m_Methods(nullptr), m_MethodCount(0),
      m_Cache(nullptr), m_DidAwake(false), m_DidStart(false), m_UseGUILayout(true), m_BeingDestroyed(false),
      m_Script(0), m_Coroutines(nullptr), m_FixedUpdateNode(this), m_LateUpdateNode(this), m_GUINode(this),
      m_RenderObjectNode(this), m_GUIRegistration(1), m_ObjectGUIState(nullptr)
{
    // Added script components start enabled; stored ones read their own flag.
    SetEnabled(true);
}

ScriptBehaviour::~ScriptBehaviour()
{
    UnlinkNodes();
    VorlaDelete(m_ObjectGUIState, kMemLabelEditorGui);
}

void ScriptBehaviour::UnlinkNodes()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

void ScriptBehaviour::CleanupOnMainThread()
{
    ScriptCoroutine::ReleaseQueuedFromManaged();
    // Records still listed lose their owner; their pending steps find no object and
    // release them.
    while (m_Coroutines != nullptr)
        m_Coroutines->Stop();
    UnlinkNodes();
    // An OnGUI still running (one that destroyed this behaviour) stops using its id list.
    if (m_ObjectGUIState != nullptr)
        if (IIMGUI* imgui = GetIMGUIInterface())
            imgui->DetachIDList(*m_ObjectGUIState);
    if (m_Cache != nullptr) {
        m_Cache->Release();
        m_Cache = nullptr;
    }
    m_Methods = nullptr;
    m_MethodCount = 0;
    m_CheckedFrameSlots = 0;
    Behaviour::CleanupOnMainThread();
}

const char* ScriptBehaviour::GetName() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : m_Name.c_str();
}

void ScriptBehaviour::SetName(const char* name)
{
    if (GetGameObjectPtr() != nullptr)
        GetGameObjectPtr()->SetName(name);
    else
        m_Name = name;
}

ScriptingMethodPtr ScriptBehaviour::Method(int slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < m_MethodCount ? m_Methods[slot] : nullptr;
}

bool ScriptBehaviour::HasMethod(int slot) const
{
    return Method(slot) != nullptr;
}

// Script code may destroy the behaviour: the instance id is looked up before the object is
// touched again.
bool ScriptBehaviour::InstanceAlive(int32_t self)
{
    Object* object = Object::IDToPointer(self);
    ScriptingObjectPtr instance = object != nullptr ? object->GetManagedWrapper() : nullptr;
    return instance != nullptr && ManagedObjectGetNativePtr(instance) == object;
}

bool ScriptBehaviour::GameObjectActive() const
{
    // The GameObject's cached state, read here: the walk up the fathers only when unknown.
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    const uint8_t cached = gameObject->activeCache;
    return cached != GameObject::kActiveCacheUnknown ? cached != 0 : gameObject->IsActive();
}

ScriptingClassPtr ScriptBehaviour::GetClass() const
{
    return m_Cache != nullptr ? m_Cache->klass : nullptr;
}

int32_t ScriptBehaviour::GetScriptType() const
{
    return m_Cache != nullptr ? m_Cache->scriptType : kScriptTypeNotInitialized;
}

bool ScriptBehaviour::IsScriptObject() const
{
    return GetScriptType() == kScriptTypeManagedAsset;
}

bool ScriptBehaviour::IsStateMachineAsset() const
{
    return m_Cache != nullptr && m_Cache->isStateMachineBehaviour && !m_Cache->sharedBetweenAnimators && IsPersistent();
}

EngineString ScriptBehaviour::ScriptClassNameText() const
{
    if (ScriptAsset* script = ResolveScript(m_Script))
        return script->GetClassNameString();
    if (ScriptingClassPtr klass = GetClass())
        return EngineString(ManagedClassGetName(klass));
    return EngineString();
}

EngineString ScriptBehaviour::GetFullScriptClassName() const
{
    if (ScriptAsset* script = ResolveScript(m_Script))
        return script->GetFullClassName();
    if (ScriptingClassPtr klass = GetClass()) {
        const char* nameSpace = ManagedClassGetNamespace(klass);
        EngineString name(nameSpace != nullptr ? nameSpace : "");
        if (!name.empty())
            name += ".";
        name += ManagedClassGetName(klass);
        return name;
    }
    return EngineString();
}

uint32_t ScriptBehaviour::GetCallbackMask()
{
    if (GetManagedWrapper() == nullptr || m_Cache == nullptr)
        return 0;
    uint32_t mask = 0;
    auto has = [this](const char* name) {
        for (size_t i = kMessageSlotCount; i < m_MethodCount; ++i) {
            if (m_Methods[i] != nullptr && std::strcmp(ManagedMethodGetName(m_Methods[i]), name) == 0)
                return true;
        }
        return false;
    };
    if (has("OnCollisionStay"))
        mask |= 1;
    if (has("OnCollisionEnter") || has("OnCollisionExit"))
        mask |= 2;
    if (has("OnWillRenderObject"))
        mask |= 16;
    if (has("OnAnimatorMove"))
        mask |= 64;
    if (has("OnAnimatorIK"))
        mask |= 128;
    if (has("OnCollisionEnter2D") || has("OnCollisionExit2D") || has("OnCollisionStay2D"))
        mask |= 256;
    if (has("OnTriggerStay"))
        mask |= 512;
    return mask;
}

// ---- binding ----------------------------------------------------------------------------

void ScriptBehaviour::SetScript(int32_t scriptInstanceID, ScriptingObjectPtr existingInstance, Object* script)
{
    if (scriptInstanceID == m_Script && GetClass() != nullptr) {
        CheckScriptPresent();
        return;
    }
    ScriptAsset* asset = script != nullptr && IsDerivedFrom(script, ScriptAsset::kClassID)
                             ? static_cast<ScriptAsset*>(script)
                             : ResolveScript(scriptInstanceID, script == nullptr);
    ScriptingClassPtr klass = ScriptClassOf(asset);
    if (scriptInstanceID == m_Script && klass == nullptr && m_Cache != nullptr) {
        CheckScriptPresent();
        return;
    }
    m_Script = scriptInstanceID;
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        LeaveUpdateManager();
    SetScriptAndCreateInstance(klass, existingInstance, asset);
    if (wasAdded)
        JoinUpdateManager();
}

void ScriptBehaviour::BindLoadedScript(int32_t scriptInstanceID, Object* script)
{
    // A script queued in the same load may not be read yet: the read of the behaviour's own
    // data binds it then.
    ScriptAsset* asset =
        script != nullptr && IsDerivedFrom(script, ScriptAsset::kClassID) ? static_cast<ScriptAsset*>(script) : nullptr;
    if (ScriptClassOf(asset) == nullptr) {
        m_Script = scriptInstanceID;
        return;
    }
    SetScript(scriptInstanceID, nullptr, script);
}

void ScriptBehaviour::RebuildScript(ScriptingClassPtr klass, ScriptingObjectPtr existingInstance)
{
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        LeaveUpdateManager();
    SetScriptAndCreateInstance(klass, existingInstance, ResolveScript(m_Script));
    if (wasAdded)
        JoinUpdateManager();
}

void ScriptBehaviour::ReleaseBinding()
{
    SetManagedWrapper(nullptr);
    m_Methods = nullptr;
    m_MethodCount = 0;
    m_CheckedFrameSlots = 0;
    if (m_Cache != nullptr) {
        m_Cache->Release();
        m_Cache = nullptr;
    }
}

bool ScriptBehaviour::SetScriptAndCreateInstance(ScriptingClassPtr klass, ScriptingObjectPtr existingInstance,
                                                 Object* script)
{
    ReleaseBinding();
    ScriptAsset* asset =
        script != nullptr && IsDerivedFrom(script, ScriptAsset::kClassID) ? static_cast<ScriptAsset*>(script) : nullptr;
    ScriptingClassPtr cacheClass = asset != nullptr ? ScriptClassOf(asset) : klass;
    m_Cache = GetOrBuildScriptCache(cacheClass, script);
    const int32_t type = m_Cache->scriptType;
    if (!IsInstantiableScriptType(type)) {
        const EngineString name = GetFullScriptClassName();
        const EngineString text = DescribeScriptTypeError(type, name.c_str());
        if (!text.empty())
            ReportBehaviourMessage(text.c_str(), kWarningMode, GetInstanceID());
        return false;
    }
    m_Methods = m_Cache->methods.data();
    m_MethodCount = m_Cache->methods.size();
    if (existingInstance != nullptr) {
        AttachManagedWrapperToObject(existingInstance, this);
        return true;
    }
    // A loading thread runs the constructor attached to the runtime.
    void* attachment = ScriptingThreadAttach();
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr instance = CreateManagedScriptInstance(m_Cache->klass, this, &exception);
    ScriptingThreadDetach(attachment);
    if (exception != nullptr) {
        LogManagedException(exception, GetInstanceID(), nullptr);
        // The constructor threw: the instance does not exist; the wrapper is detached.
        SetManagedWrapper(nullptr);
        return false;
    }
    if (instance == nullptr) {
        char text[512];
        std::snprintf(text, sizeof(text), "The script behaviour '%s' could not be instantiated!",
                      GetFullScriptClassName().c_str());
        ReportBehaviourMessage(text, kWarningMode, GetInstanceID());
        return false;
    }
    if (GetManagedWrapper() == nullptr)
        SetManagedWrapper(instance);
    return true;
}

void ScriptBehaviour::CheckScriptPresent()
{
    if (GetClass() != nullptr)
        return;
    const char* name = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : nullptr;
    char text[512];
    std::snprintf(text, sizeof(text), "The referenced script on this Behaviour (Game Object '%s') is missing!",
                  name != nullptr && name[0] != '\0' ? name : "<null>");
    ReportBehaviourMessage(text, kWarningMode, GetInstanceID());
}

void ScriptBehaviour::CopyScriptFrom(ScriptBehaviour& other)
{
    if (ResolveScript(other.m_Script) != nullptr)
        SetScript(other.m_Script);
    else
        CreateManagedAssetInstanceChecked(*this, other.GetClass(), nullptr);
}

void CreateManagedAssetInstanceChecked(ScriptBehaviour& behaviour, ScriptingClassPtr klass,
                                       ScriptingObjectPtr existingInstance)
{
    if (klass == nullptr) {
        behaviour.CheckScriptPresent();
        return;
    }
    ScriptingManager* manager = GetScriptingManager();
    ScriptAsset* script = manager != nullptr ? manager->FindScriptByClass(klass) : nullptr;
    if (script == nullptr) {
        behaviour.RebuildScript(klass, existingInstance);
        return;
    }
    char text[512];
    if (script->GetScriptType() < 0) {
        std::snprintf(text, sizeof(text),
                      "Instance of %s couldn't be created. The the script class needs to derive from ManagedAsset.",
                      ManagedClassGetName(klass));
        ReportBehaviourMessage(text, kErrorMode, 0);
        behaviour.RebuildScript(klass, existingInstance);
    } else if (script->GetClass() != nullptr) {
        behaviour.SetScript(script->GetInstanceID(), existingInstance);
    } else {
        std::snprintf(text, sizeof(text),
                      "Instance of %s couldn't be created. All script needs to successfully compile first!",
                      ManagedClassGetName(klass));
        ReportBehaviourMessage(text, kErrorMode, 0);
        behaviour.RebuildScript(klass, existingInstance);
    }
}

void ResetAndAwake(Object* object, bool awake)
{
    object->Reset();
    object->PostAddReset();
    if (awake)
        object->AwakeAfterLoad(4);
}

namespace {

// A script object: a script component without GameObject, with a run-time instance id.
ScriptBehaviour* NewManagedAssetObject()
{
    return static_cast<ScriptBehaviour*>(
        CreateObjectByClassID(ScriptBehaviour::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
}

} // namespace

ScriptBehaviour* CreateManagedAssetForWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr || ManagedObjectGetNativePtr(wrapper) != nullptr)
        return nullptr;
    ScriptingClassPtr klass = ManagedObjectGetClass(wrapper);
    const char* nameSpace = ManagedClassGetNamespace(klass);
    const bool hasNameSpace = nameSpace != nullptr && nameSpace[0] != '\0';
    char text[512];
    std::snprintf(text, sizeof(text),
                  "%s%s%s must be instantiated using the ManagedAsset.CreateInstance method instead of new %s.",
                  hasNameSpace ? nameSpace : "", hasNameSpace ? "." : "", ManagedClassGetName(klass),
                  ManagedClassGetName(klass));
    ReportBehaviourMessage(text, kWarningMode, 0);
    ScriptBehaviour* behaviour = NewManagedAssetObject();
    if (behaviour == nullptr)
        return nullptr;
    behaviour->Reset();
    CreateManagedAssetInstanceChecked(*behaviour, klass, wrapper);
    behaviour->AwakeAfterLoad(4);
    return behaviour;
}

ScriptingObjectPtr CreateManagedAssetByName(const char* className)
{
    ScriptingManager* manager = GetScriptingManager();
    ScriptAsset* script =
        manager != nullptr && className != nullptr ? manager->FindScriptByClassName(className) : nullptr;
    char text[512];
    const char* name = className != nullptr ? className : "";
    if (script == nullptr) {
        std::snprintf(text, sizeof(text),
                      "Instance of %s couldn't be created because there is no script with that name.", name);
        ErrorString(text);
        return nullptr;
    }
    if (script->GetScriptType() != kScriptTypeManagedAsset) {
        std::snprintf(text, sizeof(text),
                      "Instance of %s couldn't be created. The the script class needs to derive from ManagedAsset.",
                      name);
        ErrorString(text);
        return nullptr;
    }
    if (script->GetClass() == nullptr) {
        std::snprintf(text, sizeof(text),
                      "Instance of %s couldn't be created. All script needs to successfully compile first!", name);
        ErrorString(text);
        return nullptr;
    }
    ScriptBehaviour* behaviour = NewManagedAssetObject();
    if (behaviour == nullptr)
        return nullptr;
    behaviour->SetScript(script->GetInstanceID());
    ResetAndAwake(behaviour, true);
    return behaviour->GetInstance();
}

ScriptingObjectPtr CreateManagedAssetFromType(ScriptingObjectPtr systemType, bool awake)
{
    ScriptingClassPtr klass = systemType != nullptr ? ManagedClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
        return nullptr;
    ScriptBehaviour* behaviour = NewManagedAssetObject();
    if (behaviour == nullptr)
        return nullptr;
    CreateManagedAssetInstanceChecked(*behaviour, klass, nullptr);
    if (awake)
        ResetAndAwake(behaviour, true);
    return behaviour->GetInstance();
}

// ---- message calls ----------------------------------------------------------------------

bool ScriptBehaviour::CallMessageMethod(ScriptingMethodPtr method)
{
    ScriptingInvocation invocation(GetManagedWrapper(), method);
    invocation.m_LogException = true;
    invocation.m_ObjectInstanceIDContextForException = GetInstanceID();
    invocation.AdjustArgumentsToMatchMethod();
    if (!invocation.Validate())
        return true;
    ScriptingObjectPtr exception = nullptr;
    invocation.Call(&exception);
    return exception == nullptr;
}

ScriptingObjectPtr ScriptBehaviour::CallMethodByName(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                     ScriptingObjectPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = GetManagedWrapper();
    const int count = ManagedMethodGetParameterCount(method);
    const char* methodName = ManagedMethodGetName(method);
    if (count == 0) {
        ScriptingInvocation invocation(instance, method);
        invocation.m_LogException = false;
        invocation.m_ObjectInstanceIDContextForException = GetInstanceID();
        return invocation.Call(exception);
    }
    if (argument == nullptr || count > 1) {
        char text[1024];
        std::snprintf(text, sizeof(text), "Failed to call function %s of class %s\n", methodName,
                      ScriptClassNameText().c_str());
        const size_t used = std::strlen(text);
        if (argument == nullptr && count > 0 && count == 1)
            std::snprintf(text + used, sizeof(text) - used,
                          "Calling function %s with no parameters but the function requires %d.", methodName, count);
        else
            std::snprintf(text + used, sizeof(text) - used,
                          "Calling function %s with 1 parameter but the function requires %d.", methodName, count);
        ReportBehaviourMessage(text, kErrorMode, GetInstanceID());
        return nullptr;
    }

    ScriptingTypePtr parameter = ManagedMethodGetParameterTypeRecord(method, 0);
    const int kind = ManagedTypeRecordGetKind(parameter);
    ScriptingClassPtr parameterClass = ManagedClassFromTypeRecord(parameter);
    ScriptingClassPtr argumentClass = ManagedObjectGetClass(argument);
    const int argumentKind = PrimitiveKind(argument);
    void* pass = nullptr;
    union {
        double d;
        float f;
        int32_t i;
    } converted;
    if (kind >= 2 && kind <= 13) {
        void* value = ManagedObjectUnbox(argument);
        if (argumentKind == kind) {
            pass = value;
        } else if (kind == 13 && argumentKind == 12) {
            converted.d = *static_cast<float*>(value);
            pass = &converted;
        } else if (kind == 13 && argumentKind == 8) {
            converted.d = *static_cast<int32_t*>(value);
            pass = &converted;
        } else if (kind == 12 && argumentKind == 13) {
            converted.f = static_cast<float>(*static_cast<double*>(value));
            pass = &converted;
        } else if (kind == 12 && argumentKind == 8) {
            converted.f = static_cast<float>(*static_cast<int32_t*>(value));
            pass = &converted;
        } else if (kind == 8 && argumentKind == 12) {
            converted.i = TruncateToInt32(*static_cast<float*>(value));
            pass = &converted;
        } else if (kind == 8 && argumentKind == 13) {
            converted.i = TruncateToInt32(*static_cast<double*>(value));
            pass = &converted;
        }
    } else if (kind == 14) {
        if (argumentKind == 14)
            pass = argument;
    } else if (kind == 17) {
        if (argumentClass == parameterClass)
            pass = ManagedObjectUnbox(argument);
    } else if (kind == 18) {
        if (parameterClass != nullptr && ManagedClassDerivesFrom(argumentClass, parameterClass))
            pass = argument;
    } else if (kind == 28) {
        pass = argument;
    }

    if (pass == nullptr) {
        ScriptingMethodPtr invokeMember =
            GetEngineScriptingClasses().Method(GetEngineScriptingClasses().setupCoroutine_InvokeMember);
        ScriptingInvocation invocation(invokeMember);
        invocation.m_LogException = false;
        invocation.m_ObjectInstanceIDContextForException = GetInstanceID();
        invocation.m_Arguments.PushObject(instance);
        invocation.m_Arguments.PushString(methodName);
        invocation.m_Arguments.PushObject(argument);
        return invocation.Call(exception);
    }
    void* arguments[1] = {pass};
    return ManagedMethodRuntimeInvoke(method, instance, arguments, 1, exception);
}

void ScriptBehaviour::CallMethodAndStartCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    // The receiver may destroy this behaviour: the exception is logged with the id taken
    // before the call, and the coroutine starts only on a behaviour that is still alive.
    const int32_t self = GetInstanceID();
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr result = CallMethodByName(method, argument, &exception);
    if (exception != nullptr) {
        LogManagedException(exception, self, nullptr);
        return;
    }
    if (result != nullptr && InstanceAlive(self))
        StartCoroutineIfMethodReturnsEnumerator(method, result);
}

bool ScriptBehaviour::CallMethodInactive(const char* name)
{
    ScriptingMethodPtr method = ManagedClassFindMethodByNameAndCount(GetClass(), name, 0, 0);
    if (method == nullptr || GetManagedWrapper() == nullptr)
        return false;
    CallMessageMethod(method);
    return true;
}

// ---- lifecycle --------------------------------------------------------------------------

void ScriptBehaviour::CallAwake()
{
    const int32_t self = GetInstanceID();
    m_DidAwake = true;
    if (ScriptingMethodPtr method = Method(kSlotInternalAwake))
        CallMessageMethod(method);
    if (ScriptingMethodPtr method = Method(kSlotAwake)) {
        if (!CallMessageMethod(method) && InstanceAlive(self))
            SetEnabled(false);
    }
}

void ScriptBehaviour::AwakeAfterLoad(int mode)
{
    const int32_t self = GetInstanceID();
    if (GetGameObjectPtr() != nullptr)
        GetGameObjectPtr()->UpdateCallbackMask();
    if (GetManagedWrapper() == nullptr) {
        Behaviour::AwakeAfterLoad(mode);
        return;
    }
    const bool stateMachineAsset = IsStateMachineAsset();
    if ((mode & 0x10) != 0 && GameObjectActive() && !stateMachineAsset) {
        if (ScriptingMethodPtr method = Method(kSlotOnDidApplyAnimationProperties)) {
            ScriptingInvocationNoArgs invocation(GetManagedWrapper(), method);
            invocation.m_ObjectInstanceIDContextForException = GetInstanceID();
            invocation.CallIgnoringException();
            if (!InstanceAlive(self))
                return;
        }
    }
    if (!stateMachineAsset && GetEnabled() && GameObjectActive()) {
        Behaviour::AwakeAfterLoad(mode);
        return;
    }
    const bool a = !stateMachineAsset && !m_DidAwake && GameObjectActive();
    bool e = false;
    if (!m_DidAwake && m_Cache != nullptr) {
        if (!m_Cache->isStateMachineBehaviour)
            e = m_Cache->scriptType == kScriptTypeManagedAsset;
        else
            e = m_Cache->sharedBetweenAnimators || !IsPersistent();
    }
    if (!a && !e) {
        Behaviour::AwakeAfterLoad(mode);
        return;
    }
    CallAwake();
    if (!InstanceAlive(self))
        return;
    if (e) {
        if (ScriptingMethodPtr method = Method(kSlotOnEnable))
            CallMessageMethod(method);
        if (!InstanceAlive(self))
            return;
    }
    Behaviour::AwakeAfterLoad(mode);
}

void ScriptBehaviour::JoinUpdateManager()
{
    const int32_t self = GetInstanceID();
    if (GetManagedWrapper() == nullptr || IsStateMachineAsset())
        return;
    if (!m_DidAwake) {
        CallAwake();
        if (!InstanceAlive(self) || !GetEnabled())
            return;
    }
    if (ScriptingMethodPtr method = Method(kSlotOnEnable)) {
        if (GameObjectActive()) {
            ScriptingInvocationNoArgs invocation(GetManagedWrapper(), method);
            invocation.m_ObjectInstanceIDContextForException = GetInstanceID();
            invocation.CallIgnoringException();
            if (!InstanceAlive(self) || !GetEnabled())
                return;
        }
    }
    if ((HasMethod(kSlotCoroutineStart) || HasMethod(kSlotCoroutineMain)) && !m_DidStart) {
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CallDelayed(&DoStartCallback, GetInstanceID(), -10.0f, nullptr, 0.0f, nullptr, kStartDelayedMode);
    }
    ScriptAsset* script = ResolveScript(m_Script);
    const int32_t order = script != nullptr ? script->GetExecutionOrder() : 0;
    if (HasMethod(kSlotUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (HasMethod(kSlotFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (HasMethod(kSlotLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (HasMethod(kSlotOnRenderObject)) {
        BehaviourListNode& list = GetRenderObjectBehaviourList();
        m_RenderObjectNode.RemoveFromList();
        m_RenderObjectNode.prev = list.prev;
        m_RenderObjectNode.next = &list;
        list.prev->next = &m_RenderObjectNode;
        list.prev = &m_RenderObjectNode;
    }
    AddScriptImageEffect(*this);
    if (HasMethod(kSlotOnGUI)) {
        if (IIMGUI* imgui = GetIMGUIInterface()) {
            m_GUIRegistration = static_cast<int32_t>(imgui->GetGUITargetDisplays(GetClass()));
            imgui->AddGUIBehaviour(m_GUINode);
        } else {
            PrintfConsole("%s", "OnGUI function detected on ScriptBehaviour, but not called, because IMGUI module is "
                                "stripped.\n");
        }
    }
}

void ScriptBehaviour::LeaveUpdateManager()
{
    const int32_t self = GetInstanceID();
    UnlinkNodes();
    RemoveScriptImageEffect(*this);
    if (IsStateMachineAsset() || GetManagedWrapper() == nullptr)
        return;
    if (m_DidAwake) {
        if (ScriptingMethodPtr method = Method(kSlotOnDisable))
            CallMessageMethod(method);
        if (InstanceAlive(self)) {
            if (ScriptingMethodPtr method = Method(kSlotOnDisableInternal))
                CallMessageMethod(method);
        }
    }
    if (InstanceAlive(self) && (HasMethod(kSlotCoroutineStart) || HasMethod(kSlotCoroutineMain))) {
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CancelDelayedCalls(GetInstanceID(), &DoStartCallback, nullptr, nullptr);
    }
}

bool ScriptBehaviour::DoGUI(int32_t display, int32_t layoutType, int32_t skinMode)
{
    IIMGUI* imgui = GetIMGUIInterface();
    ScriptingMethodPtr method = Method(kSlotOnGUI);
    if (imgui == nullptr || method == nullptr || GetManagedWrapper() == nullptr)
        return false;
    const int32_t self = GetInstanceID();
    // OnGUI never runs before the behaviour's start methods.
    if (!m_DidStart) {
        DoStart();
        if (!InstanceAlive(self) || GetManagedWrapper() == nullptr)
            return false;
    }
    return imgui->DoGUI(display, *GetObjectGUIState(), layoutType, skinMode, method, 0, self);
}

IDList* ScriptBehaviour::GetObjectGUIState()
{
    if (m_ObjectGUIState == nullptr)
        m_ObjectGUIState = VorlaNew<IDList>(kMemLabelEditorGui);
    return m_ObjectGUIState;
}

void ScriptBehaviour::DoStart()
{
    const int32_t self = GetInstanceID();
    if (m_DidStart)
        return;
    m_DidStart = true;
    if (ScriptingMethodPtr method = Method(kSlotCoroutineMain))
        CallMethodAndStartCoroutine(method, nullptr);
    if (!InstanceAlive(self))
        return;
    if (ScriptingMethodPtr method = Method(kSlotCoroutineStart))
        CallMethodAndStartCoroutine(method, nullptr);
}

__attribute__((noinline)) void ScriptBehaviour::RunUpdateMessageChecked(int slot)
{
    ScriptingObjectPtr instance = GetManagedWrapper();
    if (instance == nullptr || IsStateMachineAsset())
        return;
    // Once started, DoStart calls nothing, so nothing can have destroyed the behaviour: the
    // look-up by instance id is only needed on the first call.
    if (!m_DidStart) {
        const int32_t self = GetInstanceID();
        DoStart();
        if (!InstanceAlive(self))
            return;
        instance = GetManagedWrapper();
    }
    ScriptingMethodPtr method = Method(slot);
    if (method == nullptr || !GameObjectActive())
        return;
    if (!m_Cache->isStateMachineBehaviour && tarnic_invoke_passes_checks(method, instance, 0))
        m_CheckedFrameSlots |= static_cast<uint8_t>(1u << slot);
    CallMessageNoArgs(instance, method, GetInstanceID());
}

__attribute__((always_inline)) inline void ScriptBehaviour::RunUpdateMessage(int slot)
{
    // A slot checked under this binding: the receiver may still be another object than the
    // checked one (one attached later), so its class is compared again.
    // Only a GameObject known to be active takes this path; any other state (inactive, not
    // known yet, no GameObject) goes through RunUpdateMessageChecked, which decides it as
    // before; the walk up the fathers is then no call in this frame. The instance id is read
    // before the call: the script may destroy the behaviour.
    ScriptingObjectPtr instance = GetManagedWrapper();
    if ((m_CheckedFrameSlots & (1u << slot)) != 0 && instance != nullptr) [[likely]] {
        ScriptingMethodPtr method = m_Methods[slot];
        const GameObject* gameObject = GetGameObjectPtr();
        if (TarnicReadClassWord(instance) == method->m_DeclaringClass && gameObject != nullptr &&
            gameObject->activeCache == 1) [[likely]] {
            CallCheckedMessageNoArgs(instance, method, GetInstanceID());
            return;
        }
    }
    RunUpdateMessageChecked(slot);
}

void ScriptBehaviour::Update()
{
    RunUpdateMessage(kSlotUpdate);
}

void ScriptBehaviour::FixedUpdate()
{
    RunUpdateMessage(kSlotFixedUpdate);
}

void ScriptBehaviour::LateUpdate()
{
    RunUpdateMessage(kSlotLateUpdate);
}

void ScriptBehaviour::RenderObject()
{
    RunUpdateMessage(kSlotOnRenderObject);
}

void ScriptBehaviour::Deactivate(int mode)
{
    StopAllCoroutines();
    Behaviour::Deactivate(mode);
}

void ScriptBehaviour::PrepareDestroy()
{
    const int32_t self = GetInstanceID();
    if (m_BeingDestroyed) {
        ErrorString("DestroyImmediate should not be called on the same game object when destroying a ScriptBehaviour");
        return;
    }
    m_BeingDestroyed = true;
    if (GetManagedWrapper() == nullptr || !m_DidAwake)
        return;
    if (IsScriptObject()) {
        if (ScriptingMethodPtr method = Method(kSlotOnDisable))
            CallMessageMethod(method);
        if (InstanceAlive(self)) {
            if (ScriptingMethodPtr method = Method(kSlotOnDisableInternal))
                CallMessageMethod(method);
        }
    }
    if (InstanceAlive(self)) {
        if (ScriptingMethodPtr method = Method(kSlotOnDestroy))
            CallMessageMethod(method);
    }
}

bool ScriptBehaviour::CallOnDisableForUnload()
{
    const int32_t self = GetInstanceID();
    if (ResolveScript(m_Script) == nullptr || GetManagedWrapper() == nullptr || m_Cache == nullptr)
        return InstanceAlive(self);
    const bool eligible =
        m_Cache->isStateMachineBehaviour ? (m_Cache->sharedBetweenAnimators || !IsPersistent()) : IsScriptObject();
    if (eligible) {
        if (ScriptingMethodPtr method = Method(kSlotOnDisable))
            CallMessageMethod(method);
        if (InstanceAlive(self)) {
            if (ScriptingMethodPtr method = Method(kSlotOnDisableInternal))
                CallMessageMethod(method);
        }
    }
    return InstanceAlive(self);
}

BehaviourListNode& GetRenderObjectBehaviourList()
{
    if (gRenderObjectList == nullptr) {
        gRenderObjectList = new BehaviourListNode();
        gRenderObjectList->prev = gRenderObjectList->next = gRenderObjectList;
    }
    return *gRenderObjectList;
}

void RenderObjectBehaviours()
{
    BehaviourListNode& list = GetRenderObjectBehaviourList();
    for (BehaviourListNode* node = list.next; node != &list;) {
        BehaviourListNode* next = node->next;
        static_cast<ScriptBehaviour*>(node->owner)->RenderObject();
        node = next;
    }
}

// ---- engine messages --------------------------------------------------------------------

namespace {

// Pushes the message's object argument; one whose class does not fit the method's parameter
// is reported and the call dropped (false).
bool PushObjectArgument(ScriptingInvocation& invocation, ScriptingMethodPtr method, ScriptingObjectPtr object,
                        int32_t instanceID)
{
    ScriptingClassPtr expected = ManagedClassFromTypeRecord(ManagedMethodGetParameterTypeRecord(method, 0));
    if (object != nullptr && expected != nullptr && !ManagedClassDerivesFrom(ManagedObjectGetClass(object), expected)) {
        char text[512];
        std::snprintf(text, sizeof(text), "%s couldn't be called because the expected parameter %s doesn't match %s.",
                      ManagedMethodGetName(method), ManagedClassGetName(expected),
                      ManagedClassGetName(ManagedObjectGetClass(object)));
        ReportBehaviourMessage(text, kErrorMode, instanceID);
        return false;
    }
    invocation.m_Arguments.PushObject(object);
    return true;
}

} // namespace

bool ScriptBehaviour::WillHandleMessage(int messageID) const
{
    return GetManagedWrapper() != nullptr && HasMethod(kMessageSlotCount + messageID);
}

void ScriptBehaviour::HandleNotifyMessage(int messageID, MessagePayload* data)
{
    if (GetManagedWrapper() == nullptr || IsStateMachineAsset())
        return;
    ScriptingMethodPtr method = Method(kMessageSlotCount + messageID);
    if (method == nullptr)
        return;
    const MessageRegistry* registry = GetMessageSupportTable();
    const NumberedEngineMessage* message = registry != nullptr ? registry->GetMessageIdentifier(messageID) : nullptr;
    if (!GetEnabled() && message != nullptr && (message->options & kMessageScriptCallback) != 0)
        return;
    ScriptingInvocation invocation(GetManagedWrapper(), method);
    invocation.m_ObjectInstanceIDContextForException = GetInstanceID();
    const int32_t type = data != nullptr ? data->type : kMessageParameterNone;
    if (ManagedMethodGetParameterCount(method) > 0) {
        switch (type) {
        case kMessageParameterNone:
            break;
        case kMessageParameterInt:
            invocation.m_Arguments.PushInt(data->intValue);
            break;
        case kMessageParameterBool:
            invocation.m_Arguments.PushBoolean(data->boolValue);
            break;
        case kMessageParameterFloat:
            invocation.m_Arguments.PushFloat(data->floatValue);
            break;
        case kMessageParameterManagedObject:
            if (!PushObjectArgument(invocation, method, static_cast<ScriptingObjectPtr>(data->pointerValue),
                                    GetInstanceID()))
                return;
            break;
        case kMessageParameterCollision: {
            // The physics modules make the managed collision; without them none is passed.
            IPhysics* physics = GetPhysicsInterface();
            if (!PushObjectArgument(invocation, method,
                                    physics != nullptr ? physics->CreateScriptingCollision(data->pointerValue)
                                                       : nullptr,
                                    GetInstanceID()))
                return;
            break;
        }
        case kMessageParameterCollision2D: {
            IPhysics2D* physics2D = GetPhysics2DInterface();
            ScriptingObjectPtr collision =
                physics2D != nullptr ? static_cast<ScriptingObjectPtr>(physics2D->CreateCollision2D(data->pointerValue))
                                     : nullptr;
            if (!PushObjectArgument(invocation, method, collision, GetInstanceID()))
                return;
            break;
        }
        default:
            invocation.m_Arguments.PushObject(::GetManagedWrapper(static_cast<Object*>(data->pointerValue)));
            break;
        }
    }
    const int32_t self = GetInstanceID();
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Call(&exception);
    if (exception == nullptr && result != nullptr && InstanceAlive(self))
        StartCoroutineIfMethodReturnsEnumerator(method, result);
}

// ---- invoke -----------------------------------------------------------------------------

void ScriptBehaviour::InvokeDelayed(const char* name, float delay, float repeatRate)
{
    if (!(repeatRate > 0.00001f || repeatRate == 0.0f))
        ThrowVorlaException("%s", "Invoke repeat rate has to be larger than 0.00001F)");
    DelayedCallManager* delayed = GetDelayedCallManagerPtr();
    if (delayed == nullptr)
        return;
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(copy, name, length + 1);
    delayed->CallDelayed(&InvokeCallback, GetInstanceID(), delay, copy, repeatRate, &FreeInvokeName,
                         kDelayedCallFixedStep | kDelayedCallFrame);
}

void ScriptBehaviour::CancelInvoke(const char* name)
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelDelayedCalls(GetInstanceID(), &InvokeCallback, &MatchInvokeName, const_cast<char*>(name));
}

void ScriptBehaviour::CancelAllInvokes()
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelDelayedCalls(GetInstanceID(), &InvokeCallback, nullptr, nullptr);
}

bool ScriptBehaviour::IsInvoking(const char* name) const
{
    DelayedCallManager* delayed = GetDelayedCallManagerPtr();
    return delayed != nullptr &&
           delayed->IsDelayedCallPending(GetInstanceID(), &InvokeCallback, &MatchInvokeName, const_cast<char*>(name));
}

bool ScriptBehaviour::IsInvokingAny() const
{
    DelayedCallManager* delayed = GetDelayedCallManagerPtr();
    return delayed != nullptr && delayed->IsDelayedCallPending(GetInstanceID(), &InvokeCallback, nullptr, nullptr);
}

// ---- transfer ---------------------------------------------------------------------------

template <class TransferFunction> void ScriptBehaviour::TransferFields(TransferFunction& transfer)
{
    Behaviour::TransferFields(transfer);
    PPtr<ScriptAsset> script(m_Script);
    transfer.Transfer(script, "m_Script", 0);
    if constexpr (TransferFunction::IsReading()) {
        SetScript(script.GetInstanceID(), nullptr, ResolveReferenceWhileReading(script.GetInstanceID()));
    } else if constexpr (TransferFunction::IsRemapping()) {
        if (transfer.GetWriteBack())
            SetScript(script.GetInstanceID());
    }
    if constexpr (!TransferFunction::IsRemapping())
        transfer.Transfer(m_Name, "m_Name", 1);
    if constexpr (std::is_same_v<TransferFunction, StreamWriteTransfer> ||
                  std::is_same_v<TransferFunction, StreamReadTransfer> ||
                  std::is_same_v<TransferFunction, SwappedStreamReadTransfer> ||
                  std::is_same_v<TransferFunction, CheckedReadTransfer> ||
                  std::is_same_v<TransferFunction, PPtrRemapTransfer> ||
                  std::is_same_v<TransferFunction, TypeTreeGenerator>) {
        if (GetManagedWrapper() != nullptr || std::is_same_v<TransferFunction, TypeTreeGenerator>) {
            if (m_Cache != nullptr && IsInstantiableScriptType(m_Cache->scriptType)) {
                // Renamed fields of the script are looked up under its class's name.
                // The script's fields are found among its own stored fields only, after the
                // component's (a script field may be named like one of them).
                if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
                    transfer.SetCurrentTypeName(ManagedClassGetName(m_Cache->klass));
                    transfer.LookUpFollowingFieldsOnly();
                }
                TransferScriptObject(transfer, GetManagedWrapper(), m_Cache->klass, m_Cache);
            }
        }
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(ScriptBehaviour)
