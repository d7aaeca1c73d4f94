#include "Runtime/objects/transform/TransformStorage.h"

#include <new>

#include "Runtime/objects/transform/Transform.h"

namespace {

// Never destroyed: transforms may still be freed while the program exits.
ObjectSlotPool& GetTransformPool()
{
    alignas(ObjectSlotPool) static unsigned char storage[sizeof(ObjectSlotPool)];
    static ObjectSlotPool* pool =
        new (storage) ObjectSlotPool(sizeof(Transform), alignof(Transform), kMemLabelBaseObject, "Transform", 256);
    return *pool;
}

} // namespace

void* AllocateTransformStorage(size_t size, MemoryLabel label)
{
    return GetTransformPool().Allocate(size, label);
}

void FreeTransformStorage(void* memory, MemoryLabel label)
{
    GetTransformPool().Free(memory, label);
}

TransformStorageCounts GetTransformStorageCounts()
{
    return GetTransformPool().GetCounts();
}
