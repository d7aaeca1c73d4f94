// Feeds arbitrary bytes to the asset-bundle loader as a bundle archive opened in place,
// as the player loads one from memory: the archive is resealed (sizes and checksums
// rewritten, unless the input's first byte is odd) and written to "mem:/", the load
// operation mounts it, reads its first serialized file and makes the AssetBundle; then
// every asset of its container is loaded through its reference, each preload slice with
// LoadObjects, and the bundle is unloaded with its objects. Seeds: written by
// test_serialization_bundles.
#include <cstddef>
#include <cstdint>

#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/player/AssetBundleUnload.h"
#include "Runtime/player/loading/AssetBundleLoadOperation.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/serialization/archive/fuzz/ArchiveFuzzing.h"
#include "Runtime/serialization/bundles/AssetBundle.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeSerializedFileFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(data + 1, data + size);
    if ((data[0] & 1) == 0)
        ArchiveFuzzing::SealArchive(bytes.data(), bytes.size());

    CreatePersistentManager();
    AcquireMemoryFileSystem();
    ArchiveFuzzing::WriteMemoryFile("mem:/fuzz.bundle", bytes.data(), bytes.size());
    AssetBundleLoadFromAsyncOperation* operation = new AssetBundleLoadFromAsyncOperation("mem:/fuzz.bundle");
    operation->SetCompatibilityChecks(3);
    operation->OpenArchive("mem:/fuzz.bundle", 0);
    QueueAssetBundleLoad(operation);
    GetPreloadManager().WaitForAllOperations();
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::IDToPointer(operation->GetResult()));
    operation->Release();
    operation->Release();
    if (bundle != nullptr) {
        dynamic_array<int32_t> slice(kMemLabelTempAlloc);
        for (const auto& entry : bundle->m_Container) {
            const int32_t asset = entry.second.asset.GetInstanceID();
            slice.clear();
            if (bundle->GetPreloadData(asset, slice) && !slice.empty())
                GetPersistentManager().LoadObjects(slice.data(), static_cast<int>(slice.size()), nullptr);
            LoadObjectFromPersistentManager(asset);
        }
        UnloadAssetBundle(bundle, true);
    }
    DestroyAllObjects();
    ReleaseMemoryFileSystem();
    DestroyPersistentManager();
    return 0;
}
