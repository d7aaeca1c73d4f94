#include "Runtime/scripting/ManagedWrappers.h"

#include <cstring>
#include <mutex>

#include "Platform/tarnic/TarnicClass.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ScriptAssetCache.h"
#include "Runtime/scripting/ScriptingClassLookup.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"
#include "Runtime/scripting/ScriptingThreadGuard.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

const int32_t kScriptBehaviourClassID = 114;
const int kHideFlagDontSave = 4;
const int32_t kManagedExceptionMode = 0x20104;

// The script type code of a script component's script (0 when it has none).
int BehaviourScriptType(Component* behaviour)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    if (hooks.behaviourScriptInstanceID == nullptr || hooks.scriptTypeCode == nullptr)
        return 0;
    Object* script = Object::IDToPointer(hooks.behaviourScriptInstanceID(behaviour));
    return script != nullptr ? hooks.scriptTypeCode(script) : 0;
}

} // namespace

ScriptingClassPtr FindManagedClassForClassID(int32_t classID)
{
    ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr)
        return nullptr;
    for (int32_t id = classID;; id = GetBaseClassID(id)) {
        if (ScriptingClassPtr klass = manager->ManagedClassForClassID(id))
            return klass;
        if (id == 0)
            return nullptr;
    }
}

ScriptingObjectPtr AttachManagedWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    LockInstanceIDMap();
    ScriptingObjectPtr attached = object->GetManagedWrapper();
    if (attached == nullptr) {
        ManagedObjectSetNativePtr(wrapper, object);
        object->SetManagedWrapper(wrapper);
        attached = wrapper;
    }
    UnlockInstanceIDMap();
    return attached;
}

ScriptingObjectPtr CreateManagedWrapperForObject(ScriptingClassPtr klass, Object* object)
{
    ScriptingObjectPtr wrapper = ManagedObjectNew(klass);
    return wrapper != nullptr ? AttachManagedWrapperToObject(wrapper, object) : nullptr;
}

ScriptingObjectPtr GetManagedWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // The cache is read without the lock on the main thread; worker threads (physics
    // callbacks) may race with each other and read it under the lock.
    ScriptingObjectPtr cached;
    if (CurrentThreadIsMainThread()) {
        cached = object->GetManagedWrapper();
    } else {
        LockInstanceIDMap();
        cached = object->GetManagedWrapper();
        UnlockInstanceIDMap();
    }
    if (cached != nullptr)
        return cached;
    const int32_t classID = object->GetClassID();
    if (classID == kScriptBehaviourClassID)
        return nullptr;
    ScriptingClassPtr klass = FindManagedClassForClassID(classID);
    return klass != nullptr ? CreateManagedWrapperForObject(klass, object) : nullptr;
}

ScriptingObjectPtr GetManagedWrapperForInstanceID(int32_t instanceID)
{
    return instanceID != 0 ? GetManagedWrapper(PPtrToObject(instanceID)) : nullptr;
}

int32_t ManagedObjectGetInstanceID(ScriptingObjectPtr wrapper)
{
    Object* object = static_cast<Object*>(ManagedObjectGetNativePtr(wrapper));
    return object != nullptr ? object->GetInstanceID() : 0;
}

int32_t ManagedClassBuiltinBaseName(ScriptingClassPtr klass)
{
    ScriptingClassPtr engineObject = ManagedClassFromNamespaceAndName("VorlaEngine", "Object");
    ScriptingClassPtr scriptBehaviour = ManagedClassFromNamespaceAndName("VorlaEngine", "ScriptBehaviour");
    ScriptingClassPtr managedAsset = ManagedClassFromNamespaceAndName("VorlaEngine", "ManagedAsset");
    if (engineObject == nullptr)
        return -1;
    int32_t result = -1;
    for (ScriptingClassPtr c = klass; c != nullptr && ManagedClassDerivesFrom(c, engineObject);
         c = ManagedClassGetParent(c)) {
        const char* name = c == managedAsset ? "ScriptBehaviour" : ManagedClassGetName(c);
        result = StringToClassID(name);
        if (result != -1) {
            const bool nativeIsScript = IsDerivedFrom(result, kScriptBehaviourClassID);
            const bool managedIsScript = (scriptBehaviour != nullptr && ManagedClassDerivesFrom(c, scriptBehaviour)) ||
                                         (managedAsset != nullptr && ManagedClassDerivesFrom(c, managedAsset));
            if (nativeIsScript != managedIsScript)
                result = -1;
        }
        if (result != -1)
            return result;
    }
    return result;
}

ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode)
{
    ScriptingClassPtr klass = ManagedClassFromSystemType(systemType);
    if (klass == nullptr) {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int32_t classID = ManagedClassBuiltinBaseName(klass);
    if (classID == -1 || FindTypeInfoByClassID(classID) == nullptr) {
        EngineString message("FindAllObjectsOfType: The type has to be derived from VorlaEngine.Object. Type is ");
        message += ManagedClassGetName(klass);
        message += ".";
        ErrorString(message.c_str());
        return nullptr;
    }
    dynamic_array<Object*> objects(kMemLabelTempAlloc);
    Object::FindObjectsOfType(classID, objects, true);
    dynamic_array<ScriptingObjectPtr> kept(kMemLabelTempAlloc);
    kept.Reserve(objects.size());
    for (Object* object : objects) {
        if (mode != 2 && (object->GetHideFlags() & kHideFlagDontSave) != 0)
            continue;
        if (mode == 1) {
            if (object->IsPersistent())
                continue;
            if (object->GetClassID() == GameObject::kClassID) {
                if (!static_cast<GameObject*>(object)->IsActive())
                    continue;
            } else if (IsDerivedFrom(object, Component::kClassID)) {
                Component* component = static_cast<Component*>(object);
                const bool needsGameObject = object->GetClassID() != kScriptBehaviourClassID ||
                                             BehaviourScriptType(component) != kScriptTypeManagedAsset;
                GameObject* gameObject = component->GetGameObjectPtr();
                if (needsGameObject && (gameObject == nullptr || !gameObject->IsActive()))
                    continue;
            }
        }
        ScriptingObjectPtr wrapper = GetManagedWrapper(object);
        if (wrapper != nullptr && ManagedClassDerivesFrom(ManagedObjectGetClass(wrapper), klass))
            kept.push_back(wrapper);
    }
    ScriptingArrayPtr array = ManagedArrayNew(klass, static_cast<int32_t>(kept.size()));
    for (size_t i = 0; array != nullptr && i < kept.size(); ++i)
        ManagedArraySetReference(array, static_cast<int32_t>(i), kept[i]);
    return array;
}

void LogManagedException(ScriptingObjectPtr exception, int32_t instanceID, const char* prefix)
{
    EngineString message;
    EngineString stackTrace;
    EngineString file;
    int32_t line = -1;
    ExtractManagedExceptionText(exception, message, stackTrace, file, line);
    EngineString text;
    if (prefix != nullptr)
        text = prefix;
    text += message;
    LogEntry entry = {};
    entry.message = text.c_str();
    entry.strippedStackTrace = stackTrace.c_str();
    entry.stackTrace = stackTrace.c_str();
    entry.file = file.c_str();
    entry.line = line;
    entry.mode = kManagedExceptionMode;
    entry.instanceID = instanceID;
    PrintLogEntry(entry);
}

void DestroyObjectForScript(int32_t instanceID, float delay)
{
    if (!IsPlayerRunning()) {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                    "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = PPtrToObject(instanceID);
    if (object == nullptr)
        return;
    if (delay <= 0.0f) {
        auto disableBehaviours = [](GameObject& gameObject) {
            for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
                Component* component = gameObject.GetComponentAtIndex(i);
                if (IsDerivedFrom(component, Behaviour::kClassID))
                    static_cast<Behaviour*>(component)->SetEnabled(false);
            }
        };
        if (IsDerivedFrom(object, Behaviour::kClassID)) {
            static_cast<Behaviour*>(object)->SetEnabled(false);
        } else if (object->GetClassID() == GameObject::kClassID) {
            GameObject& gameObject = *static_cast<GameObject*>(object);
            disableBehaviours(gameObject);
            if (Transform* transform = gameObject.GetTransform()) {
                for (size_t i = 0; i < transform->GetChildCount(); ++i) {
                    if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
                        disableBehaviours(*child);
                }
            }
        }
    }
    DestroyObjectDelayed(object, delay);
}

void UnloadAssetForScript(Object* object)
{
    if (object == nullptr)
        return;
    if (!object->IsPersistent()) {
        ErrorString("UnloadAsset can only be used on assets;");
        return;
    }
    const int32_t assetBundleID = StringToClassID("AssetBundle");
    bool refused =
        object->GetClassID() == GameObject::kClassID || (assetBundleID != -1 && IsDerivedFrom(object, assetBundleID));
    if (!refused && IsDerivedFrom(object, Component::kClassID))
        refused = object->GetClassID() != kScriptBehaviourClassID ||
                  BehaviourScriptType(static_cast<Component*>(object)) != kScriptTypeManagedAsset;
    if (refused) {
        ErrorString("UnloadAsset may only be used on individual assets and can not be used on GameObject's / "
                    "Components or AssetBundles");
        return;
    }
    UnloadObject(object->GetInstanceID());
}

ScriptingObjectPtr GetOrCreateCachedManagedObject(ScriptingGCHandle* slot, ScriptingClassPtr klass)
{
    if (*slot != 0) {
        if (ScriptingObjectPtr alive = ManagedHandleGetTarget(*slot))
            return alive;
        ManagedHandleFree(*slot);
        *slot = 0;
    }
    ScriptingObjectPtr object = ManagedObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    *slot = ManagedHandleNewPinned(object);
    ManagedObjectSetNativePtr(object, slot);
    return object;
}

ScriptingMethodPtr FindManagedMethod(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr ? ManagedClassFindMethodByName(klass, name, -1) : nullptr;
}

ScriptingMethodPtr FindManagedMethodInNamedClass(const char* assemblyName, const char* nameSpace, const char* className,
                                                 const char* methodName)
{
    return FindManagedMethod(ManagedClassFromNamespaceAndName(assemblyName, nameSpace, className), methodName);
}

ScriptingMethodPtr FindManagedMethodWithFlags(ScriptingClassPtr klass, const char* name, int flags)
{
    for (ScriptingClassPtr c = klass; c != nullptr; c = ManagedClassGetParent(c)) {
        if (ScriptingMethodPtr method =
                ManagedClassFindMethodByNameAndCount(c, name, -1, flags | kManagedSearchThisClassOnly))
            return method;
        if ((flags & kManagedSearchThisClassOnly) != 0)
            break;
    }
    return nullptr;
}

ScriptingMethodPtr FindManagedMethodBelow(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    for (ScriptingClassPtr c = klass; c != nullptr && c != stopClass; c = ManagedClassGetParent(c)) {
        if (ScriptingMethodPtr method = ManagedClassFindMethodByNameAndCount(c, name, -1, kManagedSearchThisClassOnly))
            return method;
    }
    return nullptr;
}

// ---- worker-thread attachment ------------------------------------------------------------

namespace {

struct ThreadSlot
{
    pthread_t thread;
    bool used;
    ScriptingThreadAttachment attachment;
    int32_t count;
};

const int kThreadSlotCount = 4;
std::mutex gThreadSlotsMutex;
ThreadSlot gThreadSlots[kThreadSlotCount];

// A token outside the table: the attachment with its low bit set (records are aligned).
void* OwnAttachmentToken(ScriptingThreadAttachment attachment)
{
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(attachment) | 1u);
}

} // namespace

void* ScriptingThreadAttach()
{
    if (CurrentThreadIsMainThread())
        return nullptr;
    const pthread_t self = pthread_self();
    {
        std::lock_guard<std::mutex> lock(gThreadSlotsMutex);
        ThreadSlot* free = nullptr;
        for (ThreadSlot& slot : gThreadSlots) {
            if (slot.used && pthread_equal(slot.thread, self)) {
                ++slot.count;
                return &slot;
            }
            if (!slot.used && free == nullptr)
                free = &slot;
        }
        if (free != nullptr) {
            free->thread = self;
            free->used = true;
            free->attachment = ManagedRuntimeAttachThread(nullptr);
            free->count = 1;
            return free;
        }
    }
    // Every slot belongs to another thread: attach this one for the scope only.
    return OwnAttachmentToken(ManagedRuntimeAttachThread(nullptr));
}

void ScriptingThreadDetach(void* token)
{
    if (token == nullptr)
        return;
    const uintptr_t bits = reinterpret_cast<uintptr_t>(token);
    if ((bits & 1u) != 0) {
        ManagedRuntimeDetachThread(reinterpret_cast<ScriptingThreadAttachment>(bits & ~uintptr_t(1)));
        return;
    }
    std::lock_guard<std::mutex> lock(gThreadSlotsMutex);
    ThreadSlot& slot = *static_cast<ThreadSlot*>(token);
    if (--slot.count == 0) {
        ManagedRuntimeDetachThread(slot.attachment);
        slot = ThreadSlot();
    }
}

void InstallScriptingThreadAttachFunctions()
{
    SetScriptingThreadAttachFunctions(&ScriptingThreadAttach, &ScriptingThreadDetach);
    SetScriptingStacktraceProvider(&AppendManagedStackTraceToLog);
}
