// AssetBundle: the object at local id 1 or 2 of a bundle's first serialized file. It
// lists, per asset path, the asset and the slice of the shared preload table that must be
// loaded before it; the bundle's name and the names of the bundles it depends on; the
// class versions it was built with; and whether it holds scenes. Once loaded it owns the
// mounted archive reader and knows where its data was staged.
#pragma once

#include <cstdint>
#include <map>
#include <sparsehash/dense_hash_map>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/objects/strings/ConstantString.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

class ArchiveStorageReader;

// One container entry: the asset and its slice of the preload table.
struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    static constexpr bool kAllowTypeMismatch = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// A class id and the version a bundle was built with.
struct AssetBundleClassVersion
{
    int32_t first = 0;
    int32_t second = 0;

    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kAllowTypeMismatch = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Byte-wise order, the shorter string first on a common prefix.
struct AssetPathLess
{
    bool operator()(const EngineString& a, const EngineString& b) const;
};

class AssetBundle : public NamedObject
{
    VORLA_OBJECT_CLASS(AssetBundle, NamedObject, 142)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    typedef std::multimap<EngineString, AssetInfo, AssetPathLess,
                          LabelledStlAllocator<std::pair<const EngineString, AssetInfo>, kMemLabelBaseObject>>
        Container;

    AssetBundle(MemoryLabel label, CreationMode mode);
    ~AssetBundle() override;

    bool IgnoreReferencesWhenCollecting() const override { return true; }

    // The asset index from m_Container: every asset's first entry in container order.
    void RebuildAssetIndex();
    // Appends the preload slice of the asset to ids; false (ids untouched) when the id is
    // not an asset of the bundle. A slice is clipped to the table.
    bool GetPreloadData(int32_t instanceID, dynamic_array<int32_t>& ids) const;
    // For a streamed-scene bundle, the file name without folder and extension of every
    // container path, in container order.
    void GetSceneNames(std::vector<EngineString>& names) const;
    // The entry of an asset, or null.
    const AssetInfo* FindAsset(int32_t instanceID) const;

    // The mounted archive, owned; released by the bundle unload.
    ArchiveStorageReader* GetArchiveReader() const { return m_ArchiveReader; }
    ArchiveStorageReader* TakeArchiveReader();
    void SetArchiveReader(ArchiveStorageReader* reader) { m_ArchiveReader = reader; }
    const EngineString& GetStagingPath() const { return m_StagingPath; }
    bool IsStagingPathCacheEntry() const { return m_StagingIsCacheEntry; }
    void SetStagingPath(const EngineString& path, bool cacheEntry);

    const char* GetAssetBundleName() const { return m_AssetBundleName.c_str(); }
    void SetAssetBundleName(const char* name);
    const std::vector<ConstantString>& GetDependencies() const { return m_Dependencies; }
    void SetDependencies(const std::vector<EngineString>& names);

    uint32_t m_RuntimeCompatibility;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable;
    Container m_Container;
    dynamic_array<AssetBundleClassVersion> m_ClassVersionMap; // sorted by class id
    bool m_IsStreamedSceneAssetBundle;

private:
    typedef google::dense_hash_map<int32_t, const AssetInfo*> AssetIndex;

    template <class TransferFunction> void TransferVersion1(TransferFunction& transfer);

    AssetIndex m_AssetIndex;
    ArchiveStorageReader* m_ArchiveReader;
    EngineString m_StagingPath;
    bool m_StagingIsCacheEntry;
    ConstantString m_AssetBundleName;
    std::vector<ConstantString> m_Dependencies;
};
