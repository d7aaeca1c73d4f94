// The readers the particle fuzzers feed: the stream reader, the byte-swapped reader and the
// checked reader against the type tree of the current layout, picked by a number.
#pragma once

#include <cstdint>

#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

template <class Backend, class T> void FuzzStreamRead(T& value, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    Backend transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, data.size());
    value.Transfer(transfer);
    transfer.GetCacheReader().EndRead();
}

template <class T> void FuzzCheckedRead(T& value, const char* typeName, const dynamic_array<uint8_t>& data)
{
    TypeTree tree(kMemLabelTempAlloc);
    T describe;
    TypeTreeGenerator generator(0, tree, &describe, sizeof(describe));
    generator.BeginField("Base", typeName, &describe, 0);
    describe.Transfer(generator);
    generator.EndField();

    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    transfer.Setup(0, kMemLabelTempAlloc, 0, static_cast<int64_t>(data.size()), tree.Root())
        .InitRead(source, 0, data.size());
    ConversionFunction converter = nullptr;
    if (transfer.BeginField("Base", typeName, &converter, true) != CheckedReadTransfer::kFieldAbsent) {
        value.Transfer(transfer);
        transfer.EndField();
    }
    transfer.GetCacheReader().EndRead();
}

// reader 0 stream, 1 byte-swapped, anything else checked.
template <class T> void FuzzRead(T& value, const char* typeName, int reader, const dynamic_array<uint8_t>& data)
{
    if (reader == 0)
        FuzzStreamRead<StreamReadTransfer>(value, data);
    else if (reader == 1)
        FuzzStreamRead<SwappedStreamReadTransfer>(value, data);
    else
        FuzzCheckedRead(value, typeName, data);
}

inline void FuzzRequire(bool condition)
{
    if (!condition)
        __builtin_trap();
}
