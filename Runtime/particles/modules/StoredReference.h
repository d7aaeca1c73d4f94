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
