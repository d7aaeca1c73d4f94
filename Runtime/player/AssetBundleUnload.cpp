#include "Runtime/player/AssetBundleUnload.h"

#include <vector>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/player/loading/AssetBundleLoadOperation.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/archive/ArchiveStorageReader.h"
#include "Runtime/serialization/archive/AssetBundleFileSystem.h"
#include "Runtime/serialization/bundles/AssetBundle.h"
#include "Runtime/serialization/bundles/AssetBundleManager.h"
#include "Runtime/serialization/caching/Cache.h"
#include "Runtime/serialization/caching/CachingManager.h"
#include "Runtime/serialization/filesystem/FileSystem.h"
#include "Runtime/serialization/filesystem/MemoryFileSystem.h"

void UnloadAssetBundle(AssetBundle* bundle, bool unloadObjects)
{
    if (bundle == nullptr)
        return;
    if (AssetBundleManager* manager = GetAssetBundleManager())
        manager->RemoveAssetBundle(bundle);

    ArchiveStorageReader* reader = bundle->TakeArchiveReader();
    if (reader == nullptr) {
        ErrorString("Resource file has already been unloaded.");
        if (unloadObjects)
            DestroySingleObject(bundle);
        return;
    }

    std::vector<EngineString> files;
    const dynamic_array<ArchiveNode>& nodes = reader->GetNodes();
    if (!nodes.empty()) {
        const EngineString mountPath = GetBundleMountPath(nodes[0].path.c_str());
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].flags & kArchiveNodeSerializedFile)
                files.push_back(PathAppend(mountPath, nodes[i].path.c_str()));
    }
    const int32_t bundleID = bundle->GetInstanceID();
    PersistentManager* persistent = GetPersistentManagerPtr();
    if (persistent != nullptr) {
        if (unloadObjects) {
            for (const EngineString& file : files) {
                dynamic_array<int32_t> ids(kMemLabelTempAlloc);
                persistent->GetInstanceIDsLoadedFromPath(file.c_str(), ids);
                for (size_t i = 0; i < ids.size(); ++i)
                    if (ids[i] != bundleID)
                        DestroySingleObject(Object::IDToPointer(ids[i]));
            }
        }
        for (const EngineString& file : files)
            persistent->UnloadStream(file.c_str(), true);
    }
    GetAssetBundleFileSystem().UnmountArchive(reader);
    reader->Release();

    const EngineString staging = bundle->GetStagingPath();
    const bool cacheEntry = bundle->IsStagingPathCacheEntry();
    bundle->SetStagingPath(EngineString(), false);
    if (!staging.empty()) {
        if (cacheEntry) {
            GetCachingManager().GetCurrentCache().ReleaseInUse(staging.c_str());
        } else {
            DeletePath(staging.c_str());
            // The load kept "mem:/" mounted for the staged data.
            if (staging.find("mem:") == 0)
                ReleaseMemoryFileSystem();
        }
    }
    if (unloadObjects)
        DestroySingleObject(bundle);
}
