#include "Runtime/scripting/ScriptAssetCache.h"

#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/messages/MessageRegistry.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingClassLookup.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/serialization/TransferCommandTable.h"

namespace {

const int32_t kScriptErrorMode = 2052;

struct MessageSlotEntry
{
    const char* name;
    MessageMethodLookup lookup;
};

ScriptingMethodPtr LookupOnRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* script);
ScriptingMethodPtr LookupOnSerializeNetworkView(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* script);
ScriptingMethodPtr LookupOnNetworkInstantiate(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* script);
ScriptingMethodPtr LookupOnAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* script);

MessageSlotEntry gMessageSlots[kMessageSlotCount] = {
    {"Update", nullptr},
    {"LateUpdate", nullptr},
    {"FixedUpdate", nullptr},
    {"Awake", nullptr},
    {"__internalAwake", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderObject", nullptr},
    {"OnEnable", nullptr},
    {"OnDisable", nullptr},
    {"OnDisableINTERNAL", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderImage", &LookupOnRenderImage},
    {"OnDrawGizmos", nullptr},
    {"OnGUI", nullptr},
    {"OnValidate", nullptr},
    {"OnSerializeNetworkView", &LookupOnSerializeNetworkView},
    {"OnNetworkInstantiate", &LookupOnNetworkInstantiate},
    {"OnDestroy", nullptr},
    {"OnAudioFilterRead", &LookupOnAudioFilterRead},
    {"OnDidApplyAnimationProperties", nullptr},
};

void (*gRPCCallback)(const char*) = nullptr;

void ReportScriptError(const EngineString& message, Object* script)
{
    ScriptingManager* manager = GetScriptingManager();
    ReportLogMessage(message.c_str(), 0, "", __LINE__, kScriptErrorMode,
                     script != nullptr ? script->GetInstanceID() : 0, manager != nullptr ? manager->GetInstanceID() : 0,
                     0);
}

// "Script error (<class>): <message><reason>"
void ReportSlotError(const char* className, const char* messageName, const char* reason, Object* script)
{
    EngineString message("Script error (");
    message += className;
    message += "): ";
    message += messageName;
    message += reason;
    ReportScriptError(message, script);
}

ScriptingMethodPtr FindWithExpected(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* script,
                                    std::initializer_list<ScriptingClassPtr> expected)
{
    std::vector<ScriptingClassPtr> classes(expected);
    return ScriptAssetCache::CheckMessageMethodSignature(method, klass, classes.data(),
                                                         static_cast<int>(classes.size()), script)
               ? method
               : nullptr;
}

ScriptingMethodPtr LookupOnRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* script)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    return FindWithExpected(method, klass, script,
                            {engine.Class(engine.renderTexture), engine.Class(engine.renderTexture)});
}

ScriptingMethodPtr LookupOnSerializeNetworkView(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* script)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    if (ManagedMethodGetParameterCount(method) == 1)
        return FindWithExpected(method, klass, script, {engine.Class(engine.bitStream)});
    return FindWithExpected(method, klass, script,
                            {engine.Class(engine.bitStream), engine.Class(engine.networkMessageInfo)});
}

ScriptingMethodPtr LookupOnNetworkInstantiate(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* script)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    return FindWithExpected(method, klass, script, {engine.Class(engine.networkMessageInfo)});
}

ScriptingMethodPtr LookupOnAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* script)
{
    const ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    return FindWithExpected(method, klass, script, {common.floatArray, common.int32});
}

bool IsGenericClass(ScriptingClassPtr klass)
{
    return ManagedClassIsGenericDefinition(klass) || ManagedClassIsGenericInstance(klass);
}

} // namespace

EngineString DescribeScriptTypeError(int32_t type, const char* className)
{
    const char* format = nullptr;
    switch (type) {
    case kScriptTypeNotInitialized:
        format = "The class named '%s' is not yet initialized!";
        break;
    case kScriptTypeNotScriptBase:
        format = "The class named '%s' is not derived from ScriptBehaviour or ManagedAsset!";
        break;
    case kScriptTypeClassNotFound:
        format = "The class named '%s' does not exist!";
        break;
    case kScriptTypeClassIsAbstract:
        format = "The class named '%s' is abstract. The script class can't be abstract!";
        break;
    case kScriptTypeClassIsInterface:
        format = "The class named '%s' is an interface. The script can't be an interface!";
        break;
    case kScriptTypeClassIsGeneric:
        format = "The class named '%s' is generic. Generic ScriptBehaviours are not supported!";
        break;
    case kScriptTypeNoClass:
        return EngineString("The referenced script on this Behaviour is missing!");
    default:
        return EngineString();
    }
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), format, className != nullptr && className[0] != '\0' ? className : "Unknown");
    return EngineString(buffer);
}

void RegisterExtraMessageMethod(int slot, MessageMethodLookup lookup, const char* name)
{
    if (slot < 0 || slot >= kMessageSlotCount) {
        ErrorString("RegisterExtraMessageMethod: the message slot is outside the table");
        return;
    }
    gMessageSlots[slot] = {name, lookup};
}

void SetRPCMethodRegistrationCallback(void (*callback)(const char* methodName))
{
    gRPCCallback = callback;
}

bool ScriptAssetCache::CheckMessageMethodSignature(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                                   const ScriptingClassPtr* expected, int count, Object* script)
{
    const char* className = ManagedClassGetName(klass);
    const char* methodName = ManagedMethodGetName(method);
    if (ManagedMethodGetParameterCount(method) != count) {
        char head[512];
        std::snprintf(head, sizeof(head), "Script error (%s): %s.\n", className, methodName);
        char message[1024];
        std::snprintf(message, sizeof(message), "%sThe function must have exactly %i parameters.\n%s", head, count,
                      "The function will be ignored.");
        ReportScriptError(EngineString(message), script);
        return false;
    }
    const ScriptingManager* manager = GetScriptingManager();
    ScriptingClassPtr systemObject = manager != nullptr ? manager->GetCommonClasses().systemObject : nullptr;
    for (int i = 0; i < count; ++i) {
        ScriptingClassPtr parameter = ManagedClassFromTypeRecord(ManagedMethodGetParameterTypeRecord(method, i));
        const bool fits =
            parameter != nullptr &&
            (parameter == systemObject || (expected[i] != nullptr && ManagedClassDerivesFrom(expected[i], parameter)));
        if (fits)
            continue;
        char head[512];
        std::snprintf(head, sizeof(head), "Script error(%s): %s.\n", className, methodName);
        EngineString message(head);
        message += "The function parameters have to be of type: ";
        for (int j = 0; j < count; ++j) {
            message += expected[j] != nullptr ? ManagedClassGetName(expected[j]) : "";
            message += j + 1 < count ? " and " : ".";
        }
        message += "\nThe function will be ignored.";
        ReportScriptError(message, script);
        return false;
    }
    return true;
}

ScriptingMethodPtr FindMessageMethodWithTwoParameters(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                                      Object* script, ScriptingClassPtr a, ScriptingClassPtr b)
{
    return FindWithExpected(method, klass, script, {a, b});
}

ScriptAssetCache* ScriptAssetCache::BuildMessageTable(ScriptingClassPtr klass, Object* script)
{
    void* memory = VORLA_MALLOC(kMemLabelScriptManager, sizeof(ScriptAssetCache));
    ScriptAssetCache* cache = new (memory) ScriptAssetCache{
        {1},   klass,  dynamic_array<ScriptingMethodPtr>(kMemLabelScriptManager), kScriptTypeNotInitialized, false,
        false, nullptr};
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    if (klass == nullptr) {
        cache->scriptType = kScriptTypeNoClass;
        return cache;
    }
    if (ManagedClassIsAbstract(klass))
        cache->scriptType = kScriptTypeClassIsAbstract;
    else if (IsGenericClass(klass))
        cache->scriptType = kScriptTypeClassIsGeneric;
    else if (engine.scriptBehaviour != nullptr && ManagedClassDerivesFrom(klass, engine.Class(engine.scriptBehaviour)))
        cache->scriptType = kScriptTypeScriptBehaviour;
    else if (engine.managedAsset != nullptr && ManagedClassDerivesFrom(klass, engine.Class(engine.managedAsset)))
        cache->scriptType = kScriptTypeManagedAsset;
    else
        cache->scriptType = kScriptTypeNotScriptBase;
    if (cache->scriptType == kScriptTypeNotScriptBase)
        return cache;

    if (IsInstantiableScriptType(cache->scriptType)) {
        const MessageRegistry* registry = GetMessageSupportTable();
        const int32_t engineMessages = registry != nullptr ? registry->GetMessageCount() : 0;
        cache->methods.ResizeFilled(kMessageSlotCount + engineMessages, nullptr, false);

        // Instance methods by name: the most derived class wins; within a class the first
        // declared wins.
        ScriptingClassPtr engineObject = engine.Class(engine.object);
        std::vector<ScriptingMethodPtr> collected;
        std::vector<ScriptingMethodPtr> own;
        for (ScriptingClassPtr c = klass; c != nullptr; c = ManagedClassGetParent(c)) {
            own.clear();
            ManagedClassGetMethods(c, own);
            collected.insert(collected.end(), own.begin(), own.end());
            if (c == engineObject)
                break;
        }
        std::map<std::string, ScriptingMethodPtr> byName;
        for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
            if (ManagedMethodIsInstance(*it))
                byName[ManagedMethodGetName(*it)] = *it;
        }
        auto find = [&byName](const char* name) -> ScriptingMethodPtr {
            auto it = byName.find(name);
            return it != byName.end() ? it->second : nullptr;
        };
        const char* className = ManagedClassGetName(klass);
        // A program without a scripting manager (no managed domain of its own) still loads
        // script behaviours: no common classes then, rather than a null read.
        ScriptingManager* manager = GetScriptingManager();
        ScriptingClassPtr enumerator = manager != nullptr ? manager->GetCommonClasses().iEnumerator : nullptr;

        for (int slot = 0; slot < kMessageSlotCount; ++slot) {
            const MessageSlotEntry& entry = gMessageSlots[slot];
            if (entry.name == nullptr)
                continue;
            ScriptingMethodPtr method = find(entry.name);
            if (method == nullptr)
                continue;
            if (entry.lookup != nullptr) {
                cache->methods[slot] = entry.lookup(method, klass, script);
                continue;
            }
            if (ManagedMethodGetParameterCount(method) != 0) {
                ReportSlotError(className, entry.name, "() can not take parameters.", script);
                continue;
            }
            const bool coroutine =
                ManagedClassFromTypeRecord(ManagedMethodGetReturnType(method)) == enumerator && enumerator != nullptr;
            if (coroutine) {
                if (slot == kSlotStart || slot == kSlotMain)
                    continue;
                if (slot != kSlotCoroutineStart && slot != kSlotCoroutineMain) {
                    ReportSlotError(className, entry.name, "() can not be a coroutine.", script);
                    continue;
                }
            }
            cache->methods[slot] = method;
        }

        ScriptingClassPtr systemObject = manager != nullptr ? manager->GetCommonClasses().systemObject : nullptr;
        for (int32_t j = 0; j < engineMessages; ++j) {
            const NumberedEngineMessage* message = registry->GetMessageIdentifier(j);
            if (message == nullptr || (message->options & kMessageScriptReceivable) == 0)
                continue;
            ScriptingMethodPtr method = find(message->messageName);
            if (method == nullptr)
                continue;
            const char* name = message->messageName;
            if (std::strcmp(name, "OnLevelWasLoaded") == 0) {
                char text[1024];
                std::snprintf(text, sizeof(text), "%s was found on %s\n%s", name, className,
                              "This message has been deprecated and will be removed in a later version of Vorla.\nAdd "
                              "a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading "
                              "has completed");
                ReportLogMessage(text, 0, "", __LINE__, 512, script != nullptr ? script->GetInstanceID() : 0, 0, 0);
            }
            const int parameters = ManagedMethodGetParameterCount(method);
            auto refuse = [&](const EngineString& reason) {
                EngineString text("Script error: ");
                text += name;
                text += "\n";
                text += reason;
                text += "The message will be ignored.";
                ReportScriptError(text, script);
            };
            if (parameters >= 2) {
                refuse(EngineString("The message must have 0 or 1 parameters.\n"));
                continue;
            }
            if (parameters == 1) {
                const int32_t h = message->parameterClassID;
                const char* n = message->scriptParameterClass;
                if (h == 0) {
                    refuse(EngineString("The message may not have any parameters.\n"));
                    continue;
                }
                ScriptingClassPtr f = ManagedClassFromTypeRecord(ManagedMethodGetParameterTypeRecord(method, 0));
                bool accepted = f != nullptr && n != nullptr && n[0] != '\0' &&
                                f == FindManagedClassByName("VorlaEngine.dll", "VorlaEngine", n);
                accepted = accepted || (f != nullptr && f == systemObject);
                if (!accepted && f != nullptr && h >= 0 && h < kClassIDBound) {
                    const int32_t native = ManagedClassBuiltinBaseName(f);
                    accepted = native != -1 && IsDerivedFrom(native, h);
                }
                accepted = accepted || (f != nullptr && h >= 100000 && manager != nullptr &&
                                        manager->ClassIDForManagedClass(f) == h);
                accepted = accepted || h == kPseudoClassAnyObject;
                if (!accepted) {
                    EngineString reason("This message parameter has to be of type: ");
                    reason += h >= 0 && h < kClassIDBound ? ClassIDToString(h) : (n != nullptr ? n : "");
                    reason += "\n";
                    refuse(reason);
                    continue;
                }
            }
            cache->methods[kMessageSlotCount + j] = method;
        }

        if (gRPCCallback != nullptr && engine.rpc != nullptr) {
            for (ScriptingMethodPtr method : collected) {
                if (ManagedMethodIsInstance(method) && ManagedMethodHasAttribute(method, engine.Class(engine.rpc)))
                    gRPCCallback(ManagedMethodGetName(method));
            }
        }
    }
    cache->isStateMachineBehaviour = engine.stateMachineBehaviour != nullptr &&
                                     ManagedClassDerivesFrom(klass, engine.Class(engine.stateMachineBehaviour));
    cache->sharedBetweenAnimators =
        engine.sharedBetweenAnimatorsAttribute != nullptr &&
        ManagedClassHasAttribute(klass, engine.Class(engine.sharedBetweenAnimatorsAttribute));
    return cache;
}

void ScriptAssetCache::Retain()
{
    referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void ScriptAssetCache::Release()
{
    // Read before the reference goes: afterwards another thread may let the cache go.
    ScriptingClassPtr cacheClass = klass;
    const int32_t remaining = referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining > 0) {
        if (ScriptingManager* manager = GetScriptingManager())
            manager->ReleaseScriptCache(cacheClass, this);
        return;
    }
    if (remaining == 0) {
        if (transferCommands != nullptr)
            DestroyTransferCommandTable(transferCommands);
        this->~ScriptAssetCache();
        VORLA_FREE(kMemLabelScriptManager, this);
    }
}

ScriptAssetCache* GetOrBuildScriptCache(ScriptingClassPtr klass, Object* script)
{
    ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr)
        return ScriptAssetCache::BuildMessageTable(klass, script);
    if (ScriptAssetCache* cache = manager->AcquireScriptCache(klass))
        return cache;
    return manager->AddScriptCache(ScriptAssetCache::BuildMessageTable(klass, script));
}
