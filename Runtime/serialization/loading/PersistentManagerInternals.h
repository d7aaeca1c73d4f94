// The persistent manager's tables, shared by its file bookkeeping and its loading code.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/objects/InstanceIDMap.h"
#include "Runtime/serialization/PersistentManager.h"

struct PersistentManagerTables
{
    dynamic_array<StreamSlot> slots{kMemLabelDynamicArray};
    // Per file index: global file index -> local file id, and back.
    std::vector<std::map<int32_t, int32_t>> globalToLocal;
    std::vector<std::map<int32_t, int32_t>> localToGlobal;
    std::map<std::string, std::string> aliases;
    std::set<std::string> loadedPaths; // under the loaded-path mutex
};

// An object between produce-and-read and integration.
struct IntegrationEntry
{
    int32_t instanceID = 0;
    const TypeTree* storedTree = nullptr;
    Object* object = nullptr;
    bool typeChanged = false;
    bool readDone = false;
    bool loadStarted = false;
};

struct IntegrationQueue
{
    typedef google::dense_hash_map<int32_t, IntegrationEntry, InstanceIDHash> Map;
    IntegrationQueue() : entries(32)
    {
        entries.set_empty_key(-1);
        entries.set_deleted_key(-2);
    }
    Map entries;
    // Objects produced for a reference whose read could not happen: objects read earlier
    // may point at them, so they are freed only once the batch has been integrated.
    std::vector<Object*> dropped;
    // Class ids already reported as not producible (logged once each).
    std::set<int32_t> reportedUnproducible;
};
