// A "map" field stored like a vector ("Array" of "data" pairs) over a dynamic array of the
// pairs it holds: the owner turns the array into its own container after a read and fills
// it before a write. Counts read go through the transfers' checked array reads.
#pragma once

#include <type_traits>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"

// One element of a stored map: "first", then "second".
template <class First, class Second> struct StoredPair
{
    First first;
    Second second;

    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kAllowTypeMismatch = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

template <class Pair> struct StoredMap
{
    dynamic_array<Pair>& items;

    static const char* GetTypeString() { return "map"; }
    static constexpr bool kAllowTypeMismatch = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerator>) {
            transfer.BeginArray(CommonStringAt(kCommonStringArray), CommonStringAt(kCommonStringArray), &items, 0);
            Pair element{};
            transfer.Transfer(element, CommonStringAt(kCommonStringData));
            transfer.EndVariableSizeField();
        } else if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
            transfer.TransferSequence(items);
        } else {
            // Streams: the count, then the pairs; the remap visits every pair.
            transfer.Transfer(items, "Array");
        }
    }
};

template <class Pair, class TransferFunction>
void TransferMap(TransferFunction& transfer, dynamic_array<Pair>& items, const char* name)
{
    StoredMap<Pair> field{items};
    transfer.Transfer(field, name);
}
