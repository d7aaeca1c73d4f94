// ResourceManager (class 147, manager slot 12): the assets stored under "Resources" paths
// that scripts load by path, and the dependencies each of them needs loaded first. Paths
// compare in lower case; the stored form is the container of (path, asset) and the table of
// (asset, dependencies).
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

struct ResourceEntry
{
    EngineString path;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "first");
        transfer.Transfer(asset, "second");
    }
};

struct ResourceDependencies
{
    PPtr<Object> asset;
    dynamic_array<PPtr<Object>> dependencies{kMemLabelResource};

    static const char* GetTypeString() { return "DependentAssets"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(asset, "m_Asset");
        transfer.Transfer(dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(ResourceManager, GlobalGameManager, 147)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    ResourceManager(MemoryLabel label, CreationMode mode);

    // Sorts the container by lower-cased path and the dependency table by instance id.
    void AwakeAfterLoad(int mode) override;

    void AddResource(const char* path, int32_t instanceID);
    void AddDependencies(int32_t instanceID, const dynamic_array<int32_t>& dependencies);

    // The entries whose lower-cased path equals the lower-cased path, in stored order.
    void GetPathRange(const char* path, dynamic_array<const ResourceEntry*>& out) const;
    // Loads what the asset depends on, recursively and each once, in the order reached.
    void PreloadDependencies(int32_t instanceID);

private:
    void Sort();
    const ResourceDependencies* FindDependencies(int32_t instanceID) const;

    dynamic_array<ResourceEntry> m_Container;
    dynamic_array<ResourceDependencies> m_DependentAssets;
};

// The manager of slot 12; null when none is loaded.
ResourceManager* GetResourceManagerPtr();
