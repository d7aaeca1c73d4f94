#include "Runtime/lighting/gi/HashedSortedVector.h"

#include "Runtime/foundation/hash/SpookyHash.h"
#include "Runtime/foundation/memory/MemoryManager.h"

Hash128 HashSortedKeys(const uint8_t* first, size_t count, size_t stride)
{
    Hash128 result;
    if (count == 0)
        return result;
    dynamic_array<uint8_t> keys(kMemLabelTempAlloc);
    keys.resize_uninitialized(count * 16);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(keys.data() + i * 16, first + i * stride, 16);
    uint64_t h1 = 0;
    uint64_t h2 = 0;
    SpookyHash128(keys.data(), keys.size(), h1, h2);
    std::memcpy(result.bytes, &h1, 8);
    std::memcpy(result.bytes + 8, &h2, 8);
    return result;
}
