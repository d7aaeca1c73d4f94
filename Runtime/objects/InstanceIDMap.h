// The instance-id map: a dense hash map from instance id to live object, with empty
// key -1 and deleted key -2 (neither is ever an id) and the library's default load
// factors. It lives from its start-up callback to its clean-up callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/foundation/memory/LabelledStlAllocator.h"

class Object;

// Robert Jenkins' 32-bit integer hash.
inline uint32_t HashInstanceID(uint32_t a)
{
    a = a + 0x7ED55D16u + (a << 12);
    a = (a ^ 0xC761C23Cu) ^ (a >> 19);
    a = a + 0x165667B1u + (a << 5);
    a = (a + 0xD3A2646Cu) ^ (a << 9);
    a = a + 0xFD7046C5u + (a << 3);
    a = (a ^ 0xB55A4F09u) ^ (a >> 16);
    return a;
}

struct InstanceIDHash
{
    size_t operator()(int32_t instanceID) const { return HashInstanceID(static_cast<uint32_t>(instanceID)); }
};

typedef google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                               LabelledStlAllocator<std::pair<const int32_t, Object*>, kMemLabelBaseObject>>
    InstanceIDMap;

const int32_t kInstanceIDMapEmptyKey = -1;
const int32_t kInstanceIDMapDeletedKey = -2;
// Bucket count at start-up: the first 65536 objects register without a rebuild.
const size_t kInstanceIDMapInitialBuckets = 0x20000;

// A new empty map (label 50) with the start-up bucket count and both keys set.
InstanceIDMap* CreateInstanceIDMap();
void DestroyInstanceIDMap(InstanceIDMap* map);

// The global map; null before its start-up callback and after its clean-up.
InstanceIDMap* GetInstanceIDMap();
