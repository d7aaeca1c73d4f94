// Reference counts that other subsystems hold on objects by instance id. Every counted
// id is a root of the unused-asset collection. The storage lives in a static holder from
// its start-up callback to its shut-down callback.
#pragma once

#include <cstddef>
#include <cstdint>

class GenericSlowGarbageCollector;

class AssetReferenceStorage
{
public:
    // Registers the marking of the counted ids in engine callback list 7.
    AssetReferenceStorage();
    // Removes that callback and frees the table.
    ~AssetReferenceStorage();
    AssetReferenceStorage(const AssetReferenceStorage&) = delete;
    AssetReferenceStorage& operator=(const AssetReferenceStorage&) = delete;

    // Counts one more reference; id 0 is ignored.
    void Retain(int32_t instanceID);
    // Counts one reference less; the entry leaves at the last one. Unknown ids are ignored.
    void Release(int32_t instanceID);
    // 0 when the id is not counted.
    int32_t GetCount(int32_t instanceID) const;
    size_t GetEntryCount() const;
    // MarkInstanceID for every counted id.
    void MarkReferences(GenericSlowGarbageCollector& collector) const;

    struct Table;

private:
    Table* m_Table;
};

// Null outside the storage's lifetime.
AssetReferenceStorage* GetAssetReferenceStorage();

// One counted reference held by instance id (0 = none).
class AssetReference
{
public:
    AssetReference() = default;
    ~AssetReference();
    AssetReference(const AssetReference&) = delete;
    AssetReference& operator=(const AssetReference&) = delete;

    // Releases the previous id and counts the new one.
    void Set(int32_t instanceID);
    int32_t GetInstanceID() const { return m_InstanceID; }

private:
    int32_t m_InstanceID = 0;
};
