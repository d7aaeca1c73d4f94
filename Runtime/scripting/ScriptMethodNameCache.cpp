#include "Runtime/scripting/ScriptMethodNameCache.h"

#include <cstring>
#include <unordered_map>

#include "Runtime/foundation/hash/Hash.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

struct Key
{
    ScriptingClassPtr klass;
    uint32_t nameHash;
    bool operator==(const Key& other) const { return klass == other.klass && nameHash == other.nameHash; }
};

struct KeyHash
{
    size_t operator()(const Key& key) const { return MurmurHash2A(&key, sizeof(key), 438422212); }
};

struct Entry
{
    EngineString name;
    ScriptingMethodPtr method;
};

typedef std::unordered_map<Key, Entry, KeyHash, std::equal_to<Key>,
                           LabelledStlAllocator<std::pair<const Key, Entry>, kMemLabelLazyScriptCache>>
    MethodMap;

MethodMap* gCache = nullptr;

ScriptingMethodPtr LookUp(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr ? ManagedClassFindMethodByNameAndCount(klass, name, -1, kManagedSearchInstanceOnly)
                            : nullptr;
}

} // namespace

uint32_t ScriptMethodNameHash(const char* name)
{
    return MurmurHash2A(name, std::strlen(name), 0xd00dd00d);
}

ScriptingMethodPtr GetMethodByNameCached(ScriptingClassPtr klass, const char* name)
{
    if (gCache == nullptr)
        gCache = new MethodMap();
    Key key{};
    key.klass = klass;
    key.nameHash = ScriptMethodNameHash(name);
    auto it = gCache->find(key);
    if (it != gCache->end()) {
        // A colliding name is looked up without the cache.
        return it->second.name == name ? it->second.method : LookUp(klass, name);
    }
    ScriptingMethodPtr method = LookUp(klass, name);
    gCache->emplace(key, Entry{EngineString(name), method});
    return method;
}

void ClearScriptMethodNameCache()
{
    delete gCache;
    gCache = nullptr;
}
