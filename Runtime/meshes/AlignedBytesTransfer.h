// A stored byte array ("vector" of "UInt8") whose "Array" node is aligned: the stream pads
// after the bytes, where aligning after the vector pads too, so only the type tree (and
// with it the type hash) tells the two apart.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/foundation/containers/dynamic_array.h"

class TypeTreeGenerator;

template <class TransferFunction>
void TransferAlignedBytes(TransferFunction& transfer, dynamic_array<uint8_t>& bytes, const char* name,
                          int32_t metaFlags = 0)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerator>) {
        transfer.BeginField(name, "vector", &bytes, metaFlags);
        transfer.BeginArray("Array", "Array", &bytes, 0);
        uint8_t element = 0;
        transfer.Transfer(element, "data");
        transfer.EndVariableSizeField();
        transfer.Align();
        transfer.EndField();
    } else {
        transfer.Transfer(bytes, name, metaFlags);
        transfer.Align();
    }
}
