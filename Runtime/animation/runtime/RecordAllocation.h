// Allocation helpers of the animation runtime's records: value-initialised records and
// zeroed arrays through the runtime's allocator, and frees that skip null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/animation/runtime/VelmoraAllocator.h"

namespace velmora::animation {

template <class T> T* NewRecord(memory::Allocator& alloc, size_t align = alignof(T))
{
    return new (alloc.Allocate(sizeof(T), align < alignof(T) ? alignof(T) : align)) T();
}

// count value-initialised elements, or null for 0.
template <class T> T* NewArray(uint32_t count, memory::Allocator& alloc, size_t align = alignof(T))
{
    if (count == 0)
        return nullptr;
    T* array = static_cast<T*>(alloc.Allocate(sizeof(T) * count, align < alignof(T) ? alignof(T) : align));
    for (uint32_t i = 0; i < count; ++i)
        new (&array[i]) T();
    return array;
}

inline void FreeIfNotNull(void* pointer, memory::Allocator& alloc)
{
    if (pointer != nullptr)
        alloc.Deallocate(pointer);
}

template <class T> void DeleteRecord(T* record, memory::Allocator& alloc)
{
    if (record == nullptr)
        return;
    record->~T();
    alloc.Deallocate(record);
}

} // namespace velmora::animation
