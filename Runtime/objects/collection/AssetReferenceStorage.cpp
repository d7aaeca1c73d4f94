#include "Runtime/objects/collection/AssetReferenceStorage.h"

#include <functional>

#include <sparsehash/dense_hash_map>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"
#include "Runtime/objects/InstanceIDMap.h"
#include "Runtime/objects/collection/GenericSlowGarbageCollector.h"

struct AssetReferenceStorage::Table
{
    typedef google::dense_hash_map<int32_t, int32_t, InstanceIDHash, std::equal_to<int32_t>,
                                   LabelledStlAllocator<std::pair<const int32_t, int32_t>, kMemLabelAssetReference>>
        Map;

    Table() : counts(32)
    {
        counts.set_empty_key(0);
        counts.set_deleted_key(-1);
    }
    Map counts;
};

namespace {

StaticObject<AssetReferenceStorage>& AssetReferenceHolder()
{
    static StaticObject<AssetReferenceStorage> holder(kMemLabelAssetReference, "Objects", "AssetReferenceStorage",
                                                      StaticObjectHolder::kCreateAtStartup, 0);
    return holder;
}

[[maybe_unused]] StaticObject<AssetReferenceStorage>& s_AssetReferenceHolder = AssetReferenceHolder();

void MarkAssetReferences(GenericSlowGarbageCollector& collector)
{
    if (AssetReferenceStorage* storage = GetAssetReferenceStorage())
        storage->MarkReferences(collector);
}

} // namespace

AssetReferenceStorage* GetAssetReferenceStorage()
{
    return AssetReferenceHolder().Get();
}

AssetReferenceStorage::AssetReferenceStorage() : m_Table(VorlaNew<Table>(kMemLabelAssetReference))
{
    GetEngineCallbacks().onCollectUnusedAssets.Register(&MarkAssetReferences);
}

AssetReferenceStorage::~AssetReferenceStorage()
{
    GetEngineCallbacks().onCollectUnusedAssets.Unregister(&MarkAssetReferences);
    VorlaDelete(m_Table, kMemLabelAssetReference);
}

void AssetReferenceStorage::Retain(int32_t instanceID)
{
    if (instanceID == 0 || instanceID == -1)
        return;
    ++m_Table->counts[instanceID];
}

void AssetReferenceStorage::Release(int32_t instanceID)
{
    Table::Map::iterator it = m_Table->counts.find(instanceID);
    if (it == m_Table->counts.end())
        return;
    if (it->second <= 1)
        m_Table->counts.erase(it);
    else
        --it->second;
}

int32_t AssetReferenceStorage::GetCount(int32_t instanceID) const
{
    Table::Map::const_iterator it = m_Table->counts.find(instanceID);
    return it != m_Table->counts.end() ? it->second : 0;
}

size_t AssetReferenceStorage::GetEntryCount() const
{
    return m_Table->counts.size();
}

void AssetReferenceStorage::MarkReferences(GenericSlowGarbageCollector& collector) const
{
    for (Table::Map::const_iterator it = m_Table->counts.begin(); it != m_Table->counts.end(); ++it)
        MarkInstanceID(collector, it->first);
}

AssetReference::~AssetReference()
{
    Set(0);
}

void AssetReference::Set(int32_t instanceID)
{
    AssetReferenceStorage* storage = GetAssetReferenceStorage();
    if (m_InstanceID != 0 && storage != nullptr)
        storage->Release(m_InstanceID);
    m_InstanceID = instanceID;
    if (m_InstanceID != 0 && storage != nullptr)
        storage->Retain(m_InstanceID);
}
