// An instance id of a module transferred as a typed object reference ("m_FileID",
// "m_PathID"): kTypeName is the stored type, such as "PPtr<Mesh>".
#pragma once

#include <cstdint>

#include "Runtime/serialization/transfer/PPtrTransfer.h"

template <const char* kTypeName> struct StoredReference
{
    int32_t& instanceID;
    static const char* GetTypeString() { return kTypeName; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

// The references ids[0 .. count - 1] under names, in order; the remapping pass visits
// them without names.
template <const char* kTypeName, class TransferFunction>
void TransferReferences(TransferFunction& transfer, int32_t* const* ids, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i) {
        StoredReference<kTypeName> reference{*ids[i]};
        if constexpr (TransferFunction::IsRemapping())
            reference.Transfer(transfer);
        else
            transfer.Transfer(reference, names[i]);
    }
}
