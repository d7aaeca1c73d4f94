#include "Runtime/serialization/bundles/AssetBundleManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/archive/ArchiveStorageReader.h"
#include "Runtime/serialization/bundles/AssetBundleNames.h"
#include "Runtime/serialization/files/SerializedFile.h"
#include "Runtime/settings/BuildSettings.h"

namespace {
constexpr int32_t kScriptClassID = 115;
constexpr int32_t kShaderClassID = 48;
constexpr size_t kMinimumBuckets = 32;

const char* const kIncompatibleClassesText = "The AssetBundle '%s' could not be loaded because it contains run-time "
                                             "classes of incompatible version. Rebuild the AssetBundle to fix this "
                                             "error.";

StaticObject<AssetBundleManager>& ManagerHolder()
{
    static StaticObject<AssetBundleManager> holder(kMemLabelManager, "AssetBundle", "AssetBundleManager",
                                                   StaticObjectHolder::kCreateAtStartup, 1);
    return holder;
}
[[maybe_unused]] StaticObject<AssetBundleManager>& s_ManagerRegistered = ManagerHolder();

// Class id -> lowest accepted version << 16 | version.
struct ClassVersionTable
{
    ClassVersionTable() : versions(kMinimumBuckets)
    {
        versions.set_empty_key(-1);
        versions.set_deleted_key(-2);
        versions.min_load_factor(0.2f);
        versions.max_load_factor(0.5f);
    }
    google::dense_hash_map<int32_t, uint32_t> versions;
};

StaticObject<ClassVersionTable>& ClassVersions()
{
    static StaticObject<ClassVersionTable> holder(kMemLabelPermanent, "", "", StaticObjectHolder::kCreateNow, 0);
    return holder;
}
[[maybe_unused]] StaticObject<ClassVersionTable>& s_ClassVersionsRegistered = ClassVersions();

void RegisterEngineClassVersions(void*)
{
    RegisterClassVersion(kShaderClassID, 1, 1);
}
[[maybe_unused]] const int s_ClassVersionCallback =
    RegisterStartupCallbacks(0, &RegisterEngineClassVersions, nullptr, 1, nullptr);

struct PreloadRecord
{
    int32_t instanceID;
    int32_t fileIndex;
    int64_t localID;
    int32_t sortKey;
};

// Whether the id names an object in memory (then it is not followed further).
bool IsLoadedObject(int32_t instanceID)
{
    LockInstanceIDMap();
    const bool loaded = Object::IDToPointer(instanceID) != nullptr;
    UnlockInstanceIDMap();
    return loaded;
}
} // namespace

AssetBundleManager* GetAssetBundleManager()
{
    return ManagerHolder().Get();
}

size_t AssetBundleManager::RequestHash::operator()(const AssetBundleAssetRequest* request) const
{
    return static_cast<size_t>(reinterpret_cast<uintptr_t>(request) * 0x106689D45497FDB5ull);
}

AssetBundleManager::AssetBundleManager() : m_PendingRequests(kMinimumBuckets)
{
    m_PendingRequests.set_empty_key(nullptr);
    m_PendingRequests.set_deleted_key(reinterpret_cast<AssetBundleAssetRequest*>(-1));
}

AssetBundleManager::~AssetBundleManager()
{
    for (RequestMap::iterator it = m_PendingRequests.begin(); it != m_PendingRequests.end(); ++it)
        it->first->Release();
}

AssetBundleManager::NameMap::iterator AssetBundleManager::FindNameLocked(const char* name, bool& found)
{
    NameMap::iterator it = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name,
                                            [](const std::pair<ConstantString, AssetBundle*>& entry, const char* key) {
                                                return std::strcmp(entry.first.c_str(), key) < 0;
                                            });
    found = it != m_BundlesByName.end() && std::strcmp(it->first.c_str(), name) == 0;
    return it;
}

void AssetBundleManager::AddAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return;
    std::vector<EngineString> scenes;
    bundle->GetSceneNames(scenes);
    WriteLockScope lock(m_Lock);
    const char* name = bundle->GetAssetBundleName();
    if (name[0] != '\0') {
        bool found = false;
        NameMap::iterator it = FindNameLocked(name, found);
        if (found)
            it->second = bundle;
        else
            m_BundlesByName.insert(it, std::make_pair(ConstantString(name, kMemLabelString), bundle));
    }
    for (const EngineString& scene : scenes) {
        if (!m_Scenes.emplace(scene, bundle).second)
            WarningFormat("Level '%s' is already registered with another AssetBundle", scene.c_str());
    }
}

void AssetBundleManager::RemoveAssetBundle(AssetBundle* bundle)
{
    RemoveAssetBundle(bundle, false);
}

void AssetBundleManager::ForgetDestroyedAssetBundle(AssetBundle* bundle)
{
    RemoveAssetBundle(bundle, true);
}

void AssetBundleManager::RemoveAssetBundle(AssetBundle* bundle, bool onlyItsOwn)
{
    if (bundle == nullptr)
        return;
    std::vector<EngineString> scenes;
    bundle->GetSceneNames(scenes);
    WriteLockScope lock(m_Lock);
    const char* name = bundle->GetAssetBundleName();
    bool found = false;
    NameMap::iterator it = name[0] != '\0' ? FindNameLocked(name, found) : m_BundlesByName.end();
    if (found && (!onlyItsOwn || it->second == bundle))
        m_BundlesByName.erase(it);
    for (const EngineString& scene : scenes) {
        SceneMap::iterator entry = m_Scenes.find(scene);
        if (entry != m_Scenes.end() && entry->second == bundle)
            m_Scenes.erase(entry);
    }
}

AssetBundle* AssetBundleManager::FindAssetBundleByName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    ReadLockScope lock(m_Lock);
    bool found = false;
    NameMap::iterator it = FindNameLocked(name, found);
    return found ? it->second : nullptr;
}

EngineString AssetBundleManager::GetScenePath(const char* sceneName)
{
    if (sceneName == nullptr)
        return EngineString();
    ReadLockScope lock(m_Lock);
    SceneMap::const_iterator it = m_Scenes.find(EngineString(sceneName));
    if (it == m_Scenes.end())
        return EngineString();
    const ArchiveStorageReader* reader = it->second->GetArchiveReader();
    if (reader == nullptr || !reader->IsDirectoryRead() || reader->GetNodes().empty())
        return EngineString();
    return PathAppend(GetBundleMountPath(reader->GetNodes()[0].path.c_str()),
                      EngineString::Concat(EngineString("BuildPlayer-"), sceneName));
}

bool AssetBundleManager::FindPreloadSlice(const PreloadContext& context, int32_t id, dynamic_array<int32_t>& slice,
                                          PreloadContext& owner)
{
    // The lock keeps every registered bundle alive while it is read: an unload (or any
    // destruction) takes it for writing before the bundle goes. Nothing read here is used
    // after it is released: the owner is named and its dependency names are copied out.
    ReadLockScope lock(m_Lock);
    AssetBundle* self = context.bundle;
    if (self == nullptr && !context.name.empty()) {
        bool found = false;
        NameMap::iterator it = FindNameLocked(context.name.c_str(), found);
        self = found ? it->second : nullptr;
    }
    AssetBundle* found = nullptr;
    if (self != nullptr && self->GetPreloadData(id, slice))
        found = self;
    for (size_t i = 0; found == nullptr && i < context.dependencies.size(); ++i) {
        bool named = false;
        NameMap::iterator it = FindNameLocked(context.dependencies[i].c_str(), named);
        if (named && it->second->GetPreloadData(id, slice))
            found = it->second;
    }
    if (found == nullptr || found == self)
        return false;
    owner.bundle = nullptr;
    owner.name = found->GetAssetBundleName();
    owner.dependencies.clear();
    for (const ConstantString& name : found->GetDependencies())
        owner.dependencies.push_back(EngineString(name.c_str()));
    return true;
}

void AssetBundleManager::GatherPreloadData(const PreloadContext& context, const dynamic_array<int32_t>& ids, IDSet& set)
{
    dynamic_array<int32_t> slice(kMemLabelTempAlloc);
    for (size_t i = 0; i < ids.size(); ++i) {
        const int32_t id = ids[i];
        if (id == 0 || id == -1 || !set.insert(IDSet::value_type(id, true)).second)
            continue;
        if (IsLoadedObject(id))
            continue;
        slice.clear();
        // A slice of another bundle is followed with that bundle as the context, found
        // again by name: one unloaded meanwhile adds nothing more.
        PreloadContext owner;
        if (FindPreloadSlice(context, id, slice, owner))
            GatherPreloadData(owner, slice, set);
    }
}

void AssetBundleManager::OrderPreloadData(const dynamic_array<int32_t>& ids, int mode, dynamic_array<int32_t>& out)
{
    dynamic_array<PreloadRecord> records(kMemLabelTempAlloc);
    records.Reserve(ids.size());
    PersistentManager* persistent = GetPersistentManagerPtr();
    for (size_t i = 0; i < ids.size(); ++i) {
        const int32_t id = ids[i];
        const int32_t classID = persistent != nullptr ? persistent->GetSerializedClassID(id) : -1;
        const bool script = classID == kScriptClassID;
        if (mode == kPreloadScriptsOnly && !script)
            continue;
        SerializedObjectID where;
        PreloadRecord record{id, 0, 0, script ? -1 : 0};
        if (persistent != nullptr && persistent->InstanceIDToSerializedObjectID(id, where)) {
            record.fileIndex = where.serializedFileIndex;
            record.localID = where.localIdentifierInFile;
        }
        records.push_back(record);
    }
    std::stable_sort(records.begin(), records.end(), [](const PreloadRecord& a, const PreloadRecord& b) {
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        if (a.fileIndex != b.fileIndex)
            return a.fileIndex < b.fileIndex;
        return a.localID < b.localID;
    });
    out.clear();
    out.Reserve(records.size());
    for (const PreloadRecord& record : records)
        out.push_back(record.instanceID);
}

void AssetBundleManager::CollectPreloadData(AssetBundle* bundle, const std::vector<ConstantString>& dependencies,
                                            int mode, dynamic_array<int32_t>& ids)
{
    if (ids.empty())
        return;
    if (dependencies.empty()) {
        const dynamic_array<int32_t> given(ids);
        OrderPreloadData(given, mode, ids);
        return;
    }
    // The caller keeps the context bundle alive; the names are copied.
    PreloadContext context;
    context.bundle = bundle;
    for (const ConstantString& name : dependencies)
        context.dependencies.push_back(EngineString(name.c_str()));
    IDSet set(kMinimumBuckets);
    set.set_empty_key(0);
    set.set_deleted_key(-1);
    GatherPreloadData(context, ids, set);
    dynamic_array<int32_t> gathered(kMemLabelTempAlloc);
    gathered.Reserve(set.size());
    for (IDSet::const_iterator it = set.begin(); it != set.end(); ++it)
        gathered.push_back(it->first);
    OrderPreloadData(gathered, mode, ids);
}

void AssetBundleManager::CollectPreloadData(AssetBundle* bundle, const dynamic_array<EngineString>& dependencies,
                                            int mode, dynamic_array<int32_t>& ids)
{
    std::vector<ConstantString> names(dependencies.size());
    for (size_t i = 0; i < dependencies.size(); ++i)
        names[i].Assign(dependencies[i].c_str(), kMemLabelTempAlloc);
    CollectPreloadData(bundle, names, mode, ids);
}

void AssetBundleManager::CollectRequestObjects(dynamic_array<int32_t>& out)
{
    std::set<int32_t> kept;
    {
        ReadLockScope lock(m_Lock);
        for (RequestMap::const_iterator it = m_PendingRequests.begin(); it != m_PendingRequests.end(); ++it) {
            AssetBundleAssetRequest* request = it->first;
            if (!request->IsDone())
                continue;
            kept.insert(request->m_PreloadIDs.begin(), request->m_PreloadIDs.end());
            kept.insert(request->m_KeptIDs.begin(), request->m_KeptIDs.end());
        }
    }
    for (int32_t id : kept)
        out.push_back(id);
}

void AssetBundleManager::AddPendingRequest(AssetBundleAssetRequest* request)
{
    if (request == nullptr)
        return;
    WriteLockScope lock(m_Lock);
    if (m_PendingRequests.insert(RequestMap::value_type(request, true)).second)
        request->AddRef();
}

void AssetBundleManager::RemovePendingRequest(AssetBundleAssetRequest* request)
{
    bool removed = false;
    {
        WriteLockScope lock(m_Lock);
        removed = m_PendingRequests.erase(request) != 0;
    }
    if (removed)
        request->Release();
}

AssetBundleAssetRequest::AssetBundleAssetRequest(AssetBundle* bundle, int32_t classID)
    : m_BundleID(bundle != nullptr ? bundle->GetInstanceID() : 0), m_ClassID(classID),
      m_PreloadIDs(kMemLabelBaseObject), m_KeptIDs(kMemLabelBaseObject), m_Done(false)
{
}

void AssetBundleAssetRequest::Complete()
{
    if (m_Done)
        return;
    // The bundle may have been unloaded since the request was made: then only the ids
    // already listed are ordered.
    AssetBundle* bundle = GetBundle();
    if (AssetBundleManager* manager = GetAssetBundleManager()) {
        const std::vector<ConstantString> none;
        const std::vector<ConstantString>& dependencies = bundle != nullptr ? bundle->GetDependencies() : none;
        manager->CollectPreloadData(bundle, dependencies, kPreloadAllObjects, m_PreloadIDs);
        manager->CollectPreloadData(bundle, dependencies, kPreloadAllObjects, m_KeptIDs);
    }
    for (size_t i = 0; i < m_PreloadIDs.size(); ++i)
        PPtrToObject(m_PreloadIDs[i]);
    m_Done = true;
}

AssetBundle* AssetBundleAssetRequest::GetBundle() const
{
    Object* object = Object::IDToPointer(m_BundleID);
    return object != nullptr && IsDerivedFrom(object, AssetBundle::kClassID) ? static_cast<AssetBundle*>(object)
                                                                             : nullptr;
}

void AssetBundleAssetRequest::GetAllAssets(dynamic_array<Object*>& out)
{
    out.clear();
    Complete();
    for (AssetBundle::Container::const_iterator it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        Object* asset = PPtrToObject(it->second.asset.GetInstanceID());
        if (asset != nullptr && IsDerivedFrom(asset, m_ClassID))
            out.push_back(asset);
    }
}

Object* AssetBundleAssetRequest::GetFirstAsset()
{
    Complete();
    for (AssetBundle::Container::const_iterator it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        Object* asset = PPtrToObject(it->second.asset.GetInstanceID());
        if (asset != nullptr && IsDerivedFrom(asset, m_ClassID))
            return asset;
    }
    return nullptr;
}

void RegisterClassVersion(int32_t classID, int32_t version, int32_t lowestAccepted)
{
    ClassVersionTable* table = ClassVersions().Get();
    if (table == nullptr || classID == -1 || classID == -2)
        return;
    table->versions[classID] =
        static_cast<uint32_t>(lowestAccepted) * 65536u + (static_cast<uint32_t>(version) & 0xFFFF);
}

bool CheckRuntimeCompatibility(const AssetBundle& bundle, const char* bundleName, EngineString& error)
{
    error.clear();
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    error = FormatString("The AssetBundle '%s' could not be loaded because it is not compatible with this newer "
                         "version of the Vorla runtime. Rebuild the AssetBundle to fix this error.",
                         bundleName);
    return false;
}

bool CheckClassVersions(const AssetBundle& bundle, const ClassIDBitSet& classes, const char* bundleName,
                        EngineString& error)
{
    error.clear();
    const ClassVersionTable* table = ClassVersions().Get();
    if (table == nullptr)
        return true;
    const dynamic_array<AssetBundleClassVersion>& stored = bundle.m_ClassVersionMap;
    for (auto it = table->versions.begin(); it != table->versions.end(); ++it) {
        const int32_t classID = it->first;
        if (!classes.Contains(classID))
            continue;
        const AssetBundleClassVersion* found =
            std::lower_bound(stored.begin(), stored.end(), classID,
                             [](const AssetBundleClassVersion& entry, int32_t key) { return entry.first < key; });
        const int32_t version = found != stored.end() && found->first == classID ? found->second : 0;
        const int32_t lowest = static_cast<int16_t>(it->second >> 16);
        if (version < lowest) {
            error = FormatString(kIncompatibleClassesText, bundleName);
            error += FormatString(" Incompatible class: %s", ClassIDToString(classID));
            return false;
        }
    }
    return true;
}

bool CheckTypeHashes(const char* serializedFilePath, const char* bundleName, EngineString& error)
{
    error.clear();
    PersistentManager* persistent = GetPersistentManagerPtr();
    SerializedFile* file = persistent != nullptr ? persistent->FindSerializedFile(serializedFilePath) : nullptr;
    if (file == nullptr || file->HasTypeTrees())
        return true;
    const BuildSettings* settings = GetBuildSettingsIfAvailable();
    for (const SerializedFile::StoredType& type : file->GetTypes()) {
        const bool script = type.classID < 0;
        Hash128 expected;
        if (settings != nullptr) {
            if (script) {
                Hash128 key;
                std::memcpy(key.bytes, type.scriptID, 16);
                expected = settings->GetScriptHash(key);
            } else {
                expected = settings->GetRuntimeClassHash(type.classID);
            }
        }
        if (std::memcmp(expected.bytes, type.typeHash, 16) != 0) {
            error = script ? FormatString("The AssetBundle '%s' could not be loaded because it references scripts that "
                                          "are not compatible with the currently loaded ones. Rebuild the AssetBundle "
                                          "to fix this error.",
                                          bundleName)
                           : FormatString(kIncompatibleClassesText, bundleName);
            return false;
        }
    }
    return true;
}
