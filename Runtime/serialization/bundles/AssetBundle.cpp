#include "Runtime/serialization/bundles/AssetBundle.h"

#include <cstring>
#include <type_traits>

#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/serialization/archive/ArchiveStorageReader.h"
#include "Runtime/serialization/bundles/AssetBundleManager.h"
#include "Runtime/serialization/transfer/StoredMap.h"

VORLA_IMPLEMENT_OBJECT_CLASS(AssetBundle)
VORLA_REGISTER_ENGINE_CLASS(AssetBundle, nullptr, nullptr, nullptr);

namespace {
constexpr int kAssetBundleHideFlags = 61;
constexpr int32_t kSerializedVersion = 3;
constexpr size_t kMinimumIndexBuckets = 32;

// A container entry as it is stored: the path, then its entry.
template <class Second> using StoredContainerPair = StoredPair<EngineString, Second>;

} // namespace

bool AssetPathLess::operator()(const EngineString& a, const EngineString& b) const
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    const int order = common != 0 ? std::memcmp(a.c_str(), b.c_str(), common) : 0;
    return order != 0 ? order < 0 : a.size() < b.size();
}

AssetBundle::AssetBundle(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_RuntimeCompatibility(1), m_PreloadTable(kMemLabelDynamicArray),
      m_ClassVersionMap(label), m_IsStreamedSceneAssetBundle(false), m_AssetIndex(kMinimumIndexBuckets),
      m_ArchiveReader(nullptr), m_StagingIsCacheEntry(false)
{
    m_AssetIndex.set_empty_key(0);
    m_AssetIndex.set_deleted_key(-1);
    m_AssetIndex.min_load_factor(0.2f);
    m_AssetIndex.max_load_factor(0.5f);
    SetHideFlags(kAssetBundleHideFlags);
}

// However the bundle goes, the registry forgets it first, so that no gathering of preload
// data reads it once freed.
AssetBundle::~AssetBundle()
{
    if (AssetBundleManager* manager = GetAssetBundleManager())
        manager->ForgetDestroyedAssetBundle(this);
}

ArchiveStorageReader* AssetBundle::TakeArchiveReader()
{
    ArchiveStorageReader* reader = m_ArchiveReader;
    m_ArchiveReader = nullptr;
    return reader;
}

void AssetBundle::SetStagingPath(const EngineString& path, bool cacheEntry)
{
    m_StagingPath = path;
    m_StagingIsCacheEntry = cacheEntry;
}

void AssetBundle::SetAssetBundleName(const char* name)
{
    m_AssetBundleName.Assign(name, kMemLabelString);
}

void AssetBundle::SetDependencies(const std::vector<EngineString>& names)
{
    m_Dependencies.clear();
    m_Dependencies.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        m_Dependencies[i].Assign(names[i].c_str(), kMemLabelString);
}

void AssetBundle::RebuildAssetIndex()
{
    m_AssetIndex.clear();
    m_AssetIndex.resize(kMinimumIndexBuckets);
    for (Container::const_iterator it = m_Container.begin(); it != m_Container.end(); ++it) {
        const int32_t id = it->second.asset.GetInstanceID();
        if (id == 0 || id == -1)
            continue; // the index's empty and deleted keys: never an asset
        m_AssetIndex.insert(AssetIndex::value_type(id, &it->second));
    }
}

const AssetInfo* AssetBundle::FindAsset(int32_t instanceID) const
{
    if (instanceID == 0 || instanceID == -1)
        return nullptr;
    AssetIndex::const_iterator it = m_AssetIndex.find(instanceID);
    return it != m_AssetIndex.end() ? it->second : nullptr;
}

bool AssetBundle::GetPreloadData(int32_t instanceID, dynamic_array<int32_t>& ids) const
{
    const AssetInfo* info = FindAsset(instanceID);
    if (info == nullptr)
        return false;
    // A damaged slice adds only what lies inside the table.
    if (info->preloadIndex < 0 || info->preloadSize <= 0)
        return true;
    const size_t begin = static_cast<size_t>(info->preloadIndex);
    const size_t tableSize = m_PreloadTable.size();
    if (begin >= tableSize)
        return true;
    const size_t available = tableSize - begin;
    const size_t count = static_cast<size_t>(info->preloadSize) < available ? info->preloadSize : available;
    for (size_t k = 0; k < count; ++k)
        ids.push_back(m_PreloadTable[begin + k].GetInstanceID());
    return true;
}

void AssetBundle::GetSceneNames(std::vector<EngineString>& names) const
{
    if (!m_IsStreamedSceneAssetBundle)
        return;
    for (Container::const_iterator it = m_Container.begin(); it != m_Container.end(); ++it)
        names.push_back(PathRemoveExtension(PathLastComponent(it->first)));
}

template <class TransferFunction> void AssetBundle::TransferVersion1(TransferFunction& transfer)
{
    // The first layout: the container maps paths straight to assets.
    dynamic_array<StoredContainerPair<PPtr<Object>>> pairs(kMemLabelTempAlloc);
    TransferMap(transfer, pairs, "m_Container");
    PPtr<Object> mainAsset;
    transfer.Transfer(mainAsset, "m_MainAsset");
    m_Container.clear();
    for (size_t i = 0; i < pairs.size(); ++i) {
        AssetInfo info;
        info.asset = pairs[i].second;
        m_Container.insert(Container::value_type(pairs[i].first, info));
    }
    m_MainAsset = AssetInfo();
    m_MainAsset.asset = mainAsset;
    m_PreloadTable.clear();
    m_ClassVersionMap.clear();
    m_AssetBundleName.Assign("", kMemLabelString);
    m_Dependencies.clear();
}

template <class TransferFunction> void AssetBundle::TransferFields(TransferFunction& transfer)
{
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
    transfer.SetVersion(kSerializedVersion);
    if constexpr (TransferFunction::IsReading())
        m_RuntimeCompatibility = 0;
    NamedObject::TransferFields(transfer);
    if constexpr (kChecked) {
        if (transfer.IsVersion(1)) {
            TransferVersion1(transfer);
            RebuildAssetIndex();
            return;
        }
    }

    transfer.Transfer(m_PreloadTable, "m_PreloadTable");

    dynamic_array<StoredContainerPair<AssetInfo>> pairs(kMemLabelTempAlloc);
    pairs.Reserve(m_Container.size());
    for (Container::const_iterator it = m_Container.begin(); it != m_Container.end(); ++it)
        pairs.push_back(StoredContainerPair<AssetInfo>{it->first, it->second});
    TransferMap(transfer, pairs, "m_Container");
    if constexpr (TransferFunction::IsReading()) {
        m_Container.clear();
        for (size_t i = 0; i < pairs.size(); ++i)
            m_Container.insert(Container::value_type(pairs[i].first, pairs[i].second));
    } else if constexpr (TransferFunction::IsRemapping()) {
        size_t i = 0;
        for (Container::iterator it = m_Container.begin(); it != m_Container.end(); ++it)
            it->second.asset = pairs[i++].second.asset;
    }

    transfer.Transfer(m_MainAsset, "m_MainAsset");
    TransferMap(transfer, m_ClassVersionMap, "m_ClassVersionMap");
    bool storesCompatibility = true;
    if constexpr (kChecked)
        storesCompatibility = !transfer.IsVersion(2);
    if (storesCompatibility)
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");

    EngineString name(m_AssetBundleName.c_str());
    transfer.Transfer(name, "m_AssetBundleName");
    dynamic_array<EngineString> dependencies(kMemLabelTempAlloc);
    dependencies.resize(m_Dependencies.size());
    for (size_t i = 0; i < m_Dependencies.size(); ++i)
        dependencies[i] = m_Dependencies[i].c_str();
    transfer.Transfer(dependencies, "m_Dependencies");
    if constexpr (TransferFunction::IsReading()) {
        m_AssetBundleName.Assign(name.c_str(), kMemLabelString);
        m_Dependencies.clear();
        m_Dependencies.resize(dependencies.size());
        for (size_t i = 0; i < dependencies.size(); ++i)
            m_Dependencies[i].Assign(dependencies[i].c_str(), kMemLabelString);
    }
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle", kMetaFlagAlignAfter);
    RebuildAssetIndex();
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(AssetBundle)
