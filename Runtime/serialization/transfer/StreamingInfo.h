// Reference from an object to bulk data kept outside its serialized file.
#pragma once

#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    EngineString path;

    // The checked read accepts a stored field of another type name.
    static constexpr bool kAllowTypeMismatch = true;
    static const char* GetTypeString() { return "StreamingInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
        transfer.Align();
    }
};
