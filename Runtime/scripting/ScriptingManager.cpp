#include "Runtime/scripting/ScriptingManager.h"

#include <algorithm>
#include <cstring>

#include "Platform/tarnic/TarnicRuntime.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/ScriptAssetCache.h"
#include "Runtime/scripting/ScriptMethodNameCache.h"
#include "Runtime/scripting/ScriptingClassLookup.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

VORLA_IMPLEMENT_OBJECT_CLASS(ScriptAssemblyManager)
VORLA_REGISTER_ENGINE_CLASS(ScriptAssemblyManager, nullptr, nullptr, nullptr);

namespace {

const char kCorlib[] = "mscorlib.dll";

} // namespace

ScriptingClassPtr ScriptingManager::ManagedClassForClassID(int32_t classID) const
{
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToClass.size())
        return nullptr;
    return m_ClassIDToClass[classID];
}

int32_t ScriptingManager::ClassIDForManagedClass(ScriptingClassPtr klass) const
{
    auto it = std::lower_bound(m_ClassIDPairs.begin(), m_ClassIDPairs.end(), klass,
                               [](const std::pair<ScriptingClassPtr, int32_t>& pair, ScriptingClassPtr value) {
                                   return std::less<ScriptingClassPtr>()(pair.first, value);
                               });
    return it != m_ClassIDPairs.end() && it->first == klass ? it->second : -1;
}

ScriptingObjectPtr ScriptingManager::CreateInstance(ScriptingClassPtr klass)
{
    return klass != nullptr ? ManagedObjectNew(klass) : nullptr;
}

void ScriptingManager::FillCommonScriptingClasses()
{
    InvokeScriptingClassTableFillCallbacks();
    CommonScriptingClasses& c = m_CommonClasses;
    ScriptingClassPtr engineObject = GetEngineScriptingClasses().Class(GetEngineScriptingClasses().object);
    c.engineImage = engineObject != nullptr ? ManagedClassGetImage(engineObject) : nullptr;
    struct ClassEntry
    {
        ScriptingClassPtr* slot;
        const char* nameSpace;
        const char* name;
    };
    const ClassEntry classes[] = {
        {&c.enumClass, "System", "Enum"},
        {&c.iEnumerator, "System.Collections", "IEnumerator"},
        {&c.systemObject, "System", "Object"},
        {&c.intPtr, "System", "IntPtr"},
        {&c.uInt16, "System", "UInt16"},
        {&c.uInt32, "System", "UInt32"},
        {&c.int16, "System", "Int16"},
        {&c.int64, "System", "Int64"},
        {&c.boolean, "System", "Boolean"},
        {&c.multicastDelegate, "System", "MulticastDelegate"},
        {&c.hashtable, "System.Collections", "Hashtable"},
        {&c.arrayList, "System.Collections", "ArrayList"},
        {&c.dateTime, "System", "DateTime"},
        {&c.iDictionary, "System.Collections", "IDictionary"},
        {&c.iList, "System.Collections", "IList"},
        {&c.byteClass, "System", "Byte"},
        {&c.charClass, "System", "Char"},
        {&c.int32, "System", "Int32"},
        {&c.string, "System", "String"},
        {&c.single, "System", "Single"},
        {&c.doubleClass, "System", "Double"},
    };
    for (const ClassEntry& entry : classes)
        *entry.slot = RequireManagedClassByName(kCorlib, entry.nameSpace, entry.name);
    c.floatArray = c.single != nullptr ? ManagedClassGetArrayClass(c.single) : nullptr;
    c.iEnumeratorMoveNext = RequireManagedMethodByName(kCorlib, "System.Collections", "IEnumerator", "MoveNext");
    c.iEnumeratorGetCurrent = RequireManagedMethodByName(kCorlib, "System.Collections", "IEnumerator", "get_Current");
    c.iDisposableDispose = RequireManagedMethodByName(kCorlib, "System", "IDisposable", "Dispose");
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    dynamic_array<int32_t> classIDs(kMemLabelTempAlloc);
    FindAllDerivedClasses(Object::kClassID, classIDs, false);
    int32_t largest = 0;
    for (int32_t id : classIDs)
        largest = std::max(largest, id);
    m_ClassIDToClass.assign(classIDs.empty() ? 1 : static_cast<size_t>(largest) + 1, nullptr);
    m_ClassIDPairs.clear();

    ScriptingClassPtr engineObject = ManagedClassFromNamespaceAndName("VorlaEngine", "Object");
    auto engineClassFor = [engineObject](int32_t classID) -> ScriptingClassPtr {
        ScriptingClassPtr klass = FindEngineClassByName(ClassIDToString(classID));
        return klass != nullptr && engineObject != nullptr && ManagedClassDerivesFrom(klass, engineObject) ? klass
                                                                                                           : nullptr;
    };
    for (int32_t classID : classIDs) {
        ScriptingClassPtr exact = engineClassFor(classID);
        ScriptingClassPtr entry = exact;
        for (int32_t base = classID; entry == nullptr && base != 0;) {
            base = GetBaseClassID(base);
            entry = engineClassFor(base);
        }
        m_ClassIDToClass[classID] = entry;
        if (exact != nullptr)
            m_ClassIDPairs.emplace_back(exact, classID);
    }

    const std::pair<ScriptingClassPtr, int32_t> pseudo[] = {
        {FindEngineClassByName("Collision"), kPseudoClassCollision},
        {FindEngineClassByName("Collision2D"), kPseudoClassCollision2D},
        {m_CommonClasses.boolean, kPseudoClassBoolean},
        {m_CommonClasses.int32, kPseudoClassInt32},
        {m_CommonClasses.single, kPseudoClassSingle},
    };
    for (const auto& pair : pseudo) {
        if (pair.first != nullptr)
            m_ClassIDPairs.push_back(pair);
    }
    std::stable_sort(m_ClassIDPairs.begin(), m_ClassIDPairs.end(),
                     [](const auto& a, const auto& b) { return std::less<ScriptingClassPtr>()(a.first, b.first); });
    m_ClassIDPairs.erase(std::unique(m_ClassIDPairs.begin(), m_ClassIDPairs.end(),
                                     [](const auto& a, const auto& b) { return a.first == b.first; }),
                         m_ClassIDPairs.end());
}

std::set<int32_t> ScriptingManager::GetScriptIDs() const
{
    std::lock_guard<std::mutex> lock(m_ScriptsMutex);
    return m_Scripts;
}

void ScriptingManager::RegisterScript(int32_t instanceID)
{
    std::lock_guard<std::mutex> lock(m_ScriptsMutex);
    m_Scripts.insert(instanceID);
}

namespace {

// The first listed script that passes the test. The list is copied under the lock and the
// scripts are resolved outside it (resolving may load a script, which registers itself);
// the ids whose object is gone are dropped afterwards.
template <class Test> ScriptAsset* FindScript(std::mutex& mutex, std::set<int32_t>& scripts, Test test)
{
    std::vector<int32_t> ids;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ids.assign(scripts.begin(), scripts.end());
    }
    std::vector<int32_t> gone;
    ScriptAsset* found = nullptr;
    for (int32_t id : ids) {
        ScriptAsset* script = static_cast<ScriptAsset*>(PPtrToObject(id));
        if (script == nullptr) {
            gone.push_back(id);
        } else if (test(*script)) {
            found = script;
            break;
        }
    }
    if (!gone.empty()) {
        std::lock_guard<std::mutex> lock(mutex);
        for (int32_t id : gone)
            scripts.erase(id);
    }
    return found;
}

} // namespace

ScriptAsset* ScriptingManager::FindScriptByClassName(const char* className)
{
    return FindScript(m_ScriptsMutex, m_Scripts, [className](ScriptAsset& script) {
        return className != nullptr && script.GetClassNameString() == className;
    });
}

ScriptAsset* ScriptingManager::FindScriptByClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    return FindScript(m_ScriptsMutex, m_Scripts, [klass](ScriptAsset& script) { return script.GetClass() == klass; });
}

ScriptAssetCache* ScriptingManager::FindScriptCache(ScriptingClassPtr klass) const
{
    std::lock_guard<std::mutex> lock(m_ScriptsMutex);
    auto it = m_ScriptCaches.find(klass);
    return it != m_ScriptCaches.end() ? it->second : nullptr;
}

ScriptAssetCache* ScriptingManager::AcquireScriptCache(ScriptingClassPtr klass)
{
    std::lock_guard<std::mutex> lock(m_ScriptsMutex);
    auto it = m_ScriptCaches.find(klass);
    if (it == m_ScriptCaches.end())
        return nullptr;
    it->second->referenceCount.fetch_add(1, std::memory_order_relaxed);
    return it->second;
}

ScriptAssetCache* ScriptingManager::AddScriptCache(ScriptAssetCache* cache)
{
    ScriptAssetCache* result = cache;
    {
        std::lock_guard<std::mutex> lock(m_ScriptsMutex);
        auto inserted = m_ScriptCaches.emplace(cache->klass, cache);
        result = inserted.first->second;
        result->referenceCount.fetch_add(1, std::memory_order_relaxed);
    }
    // Another thread entered the class's cache first: the new one goes.
    if (result != cache)
        cache->Release();
    return result;
}

void ScriptingManager::ReleaseScriptCache(ScriptingClassPtr klass, ScriptAssetCache* cache)
{
    {
        std::lock_guard<std::mutex> lock(m_ScriptsMutex);
        auto it = m_ScriptCaches.find(klass);
        // Only the map holds it: nobody else can take or drop a reference meanwhile.
        if (it == m_ScriptCaches.end() || it->second != cache || cache->referenceCount.load() != 1)
            return;
        m_ScriptCaches.erase(it);
    }
    cache->Release();
}

void ScriptingManager::CleanupOnMainThread()
{
    GetEngineCallbacks().onScriptCachesCleared.Invoke();
    std::map<ScriptingClassPtr, ScriptAssetCache*> caches;
    {
        std::lock_guard<std::mutex> lock(m_ScriptsMutex);
        caches.swap(m_ScriptCaches);
    }
    for (auto& entry : caches)
        entry.second->Release();
    ClearScriptMethodNameCache();
    GlobalGameManager::CleanupOnMainThread();
}

namespace {
// The engine API's own assembly: its serializable classes (GUI settings, events) are stored
// in script fields as those of the game's assemblies are.
const char kEngineAssemblyName[] = "VorlaEngine.dll";
} // namespace

ScriptAssemblyManager::ScriptAssemblyManager(MemoryLabel label, CreationMode mode)
    : ScriptingManager(label, mode), m_StoredScripts(kMemLabelScriptManager), m_AssemblyNames(kMemLabelScriptManager)
{
    EnsureEngineAssemblyListed();
}

void ScriptAssemblyManager::EnsureEngineAssemblyListed()
{
    for (const EngineString& name : m_AssemblyNames) {
        if (std::strcmp(name.c_str(), kEngineAssemblyName) == 0)
            return;
    }
    m_AssemblyNames.insert(m_AssemblyNames.begin(), EngineString(kEngineAssemblyName));
}

template <class TransferFunction> void ScriptAssemblyManager::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_StoredScripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(ScriptAssemblyManager)

void ScriptAssemblyManager::AwakeAfterLoad(int mode)
{
    ScriptingManager::AwakeAfterLoad(mode);
    // Data stored without it (older data, or a list written by hand) still lists it first.
    EnsureEngineAssemblyListed();
    for (const PPtr<Object>& script : m_StoredScripts) {
        if (script.GetInstanceID() != 0)
            RegisterScript(script.GetInstanceID());
    }
    if (tarnic_domain_is_initialized())
        OnLoadCompleted();
}

void ScriptAssemblyManager::OnLoadCompleted()
{
    // The unhandled-exception catcher is registered through its managed entry, which the
    // engine only calls once it has code.
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    if (ScriptingMethodPtr catcher = engine.Method(engine.unhandledExceptionHandler_RegisterUECatcher))
        ScriptingInvocationNoArgs(catcher).CallIgnoringException();
    FillCommonScriptingClasses();
    RebuildClassIDToScriptingClass();
}

int ScriptAssemblyManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    if (image == nullptr)
        return -1;
    const char* name = image->m_Name;
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i) {
        if (std::strcmp(m_AssemblyNames[i].c_str(), name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

ScriptingManager* GetScriptingManager()
{
    return static_cast<ScriptingManager*>(GetManagerFromContext(ManagerContext::kScriptAssemblyManager));
}
