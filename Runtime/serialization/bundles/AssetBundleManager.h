// The registry of loaded asset bundles: by name (to follow dependencies), by scene (to
// open a scene's file inside its mounted archive), the ordered preload lists of assets
// and scenes from bundles, and the objects finished asset requests keep alive. Also the
// compatibility checks a bundle must pass before it is registered.
//
// Lock: m_Lock guards the name, scene and request maps. It is never held together with
// the object-map mutex.
#pragma once

#include <cstdint>
#include <map>
#include <sparsehash/dense_hash_map>
#include <utility>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/strings/ConstantString.h"
#include "Runtime/serialization/async/AsyncOperation.h"
#include "Runtime/serialization/bundles/AssetBundle.h"
#include "Runtime/serialization/workers/ReadWriteLock.h"

struct ClassIDBitSet;

// A request for the assets of a bundle: the matching container entries, the objects to
// preload before them and a second list of ids it keeps alive.
class AssetBundleAssetRequest : public AsyncOperation
{
public:
    AssetBundleAssetRequest(AssetBundle* bundle, int32_t classID);

    bool IsDone() override { return m_Done; }
    float GetProgress() override { return m_Done ? 1.0f : 0.0f; }
    int GetPriority() override { return 0; }
    void SetPriority(int) override {}

    // The first matching asset whose class derives from the requested one, or null;
    // completes the request first when it is not done.
    Object* GetFirstAsset();
    void GetAllAssets(dynamic_array<Object*>& out);

    // The bundle, or null once it is unloaded (held by id, main thread).
    AssetBundle* GetBundle() const;

    int32_t m_BundleID;
    int32_t m_ClassID;
    // The managed class a script asked for (opaque here: the script bindings filter the
    // assets' wrappers by it); null for none.
    void* m_RequestedType = nullptr;
    AssetBundle::Container m_Entries;
    dynamic_array<int32_t> m_PreloadIDs;
    dynamic_array<int32_t> m_KeptIDs;
    bool m_Done;

private:
    void Complete();
};

// Modes of CollectPreloadData.
enum PreloadCollectMode : int
{
    kPreloadAllObjects = 0,
    kPreloadScriptsOnly = 1,
};

class AssetBundleManager
{
public:
    AssetBundleManager();
    ~AssetBundleManager();

    void AddAssetBundle(AssetBundle* bundle);
    // A null bundle is ignored.
    void RemoveAssetBundle(AssetBundle* bundle);
    // A bundle being destroyed: its own registrations go (not another bundle's of the
    // same name), and a gathering still reading it is waited for.
    void ForgetDestroyedAssetBundle(AssetBundle* bundle);
    // The bundle registered under the name, or null.
    AssetBundle* FindAssetBundleByName(const char* name);
    // The "archive:/" path of the scene's file in its bundle, or empty.
    EngineString GetScenePath(const char* sceneName);
    // Expands ids with the preload slices of assets found in the context bundle and the
    // named dependency bundles (transitively, each id once), then orders them: script
    // objects first, then by file index and local id.
    void CollectPreloadData(AssetBundle* bundle, const std::vector<ConstantString>& dependencies, int mode,
                            dynamic_array<int32_t>& ids);
    void CollectPreloadData(AssetBundle* bundle, const dynamic_array<EngineString>& dependencies, int mode,
                            dynamic_array<int32_t>& ids);
    // The ids finished requests keep alive, ascending.
    void CollectRequestObjects(dynamic_array<int32_t>& out);

    // The pending requests whose objects are kept alive (each holds a reference while listed).
    void AddPendingRequest(AssetBundleAssetRequest* request);
    void RemovePendingRequest(AssetBundleAssetRequest* request);

private:
    struct RequestHash
    {
        size_t operator()(const AssetBundleAssetRequest* request) const;
    };
    typedef std::vector<std::pair<ConstantString, AssetBundle*>> NameMap;
    typedef std::map<EngineString, AssetBundle*, AssetPathLess> SceneMap;
    typedef google::dense_hash_map<AssetBundleAssetRequest*, bool, RequestHash> RequestMap;
    typedef google::dense_hash_map<int32_t, bool> IDSet;

    void RemoveAssetBundle(AssetBundle* bundle, bool onlyItsOwn);
    // The entry of the name, or where it would go (found false).
    NameMap::iterator FindNameLocked(const char* name, bool& found);
    // Where preload slices are looked up: a bundle the caller keeps alive, or one found by
    // name under the lock, and the names of the bundles it depends on.
    struct PreloadContext
    {
        AssetBundle* bundle = nullptr;
        EngineString name;
        std::vector<EngineString> dependencies;
    };
    void GatherPreloadData(const PreloadContext& context, const dynamic_array<int32_t>& ids, IDSet& set);
    // Appends the slice of the asset id to slice; true when another bundle than the
    // context's own holds it, which is then described in owner.
    bool FindPreloadSlice(const PreloadContext& context, int32_t id, dynamic_array<int32_t>& slice,
                          PreloadContext& owner);
    void OrderPreloadData(const dynamic_array<int32_t>& ids, int mode, dynamic_array<int32_t>& out);

    ReadWriteLock m_Lock;
    NameMap m_BundlesByName;
    SceneMap m_Scenes;
    RequestMap m_PendingRequests;
};

// Null before the start-up callbacks have run and after shut-down.
AssetBundleManager* GetAssetBundleManager();

// The class-version table: class id -> version (low 16 bits) and the lowest bundle
// version still accepted (high 16 bits). Filled during start-up.
void RegisterClassVersion(int32_t classID, int32_t version, int32_t lowestAccepted);

// The compatibility checks; each fills error on failure.
bool CheckRuntimeCompatibility(const AssetBundle& bundle, const char* bundleName, EngineString& error);
bool CheckClassVersions(const AssetBundle& bundle, const ClassIDBitSet& classes, const char* bundleName,
                        EngineString& error);
bool CheckTypeHashes(const char* serializedFilePath, const char* bundleName, EngineString& error);
