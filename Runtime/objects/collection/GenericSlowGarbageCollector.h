// The object-reference visitor of one unused-asset collection. Every reference it is
// shown marks its target; targets whose references are followed go to its pending list.
// Engine callback list 7 and the per-class reference walks receive it and mark further
// objects with MarkInstanceID.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/serialization/transfer/GenerateIDFunctor.h"
#include "Runtime/serialization/transfer/PPtrRemapTransfer.h"

struct UnusedAssetCollection;

class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(UnusedAssetCollection& collection);
    ~GenericSlowGarbageCollector() override;

    // Marks the target and returns the id unchanged.
    int32_t GenerateInstanceID(int32_t instanceID, int32_t metaFlags) override;

    UnusedAssetCollection& GetCollection() { return m_Collection; }
    dynamic_array<int32_t>& GetPending() { return m_Pending; }
    PPtrRemapTransfer& GetTransfer() { return m_Transfer; }
    int32_t processedRoots = 0;
    double markingSeconds = 0.0;

private:
    UnusedAssetCollection& m_Collection;
    // Indices into the collection's objects array.
    dynamic_array<int32_t> m_Pending;
    PPtrRemapTransfer m_Transfer;
};

// Marks the object of the id when the collection may still delete it and has not marked
// it yet; unless its class is a leaf class, its references are visited later.
void MarkInstanceID(GenericSlowGarbageCollector& collector, int32_t instanceID);
