// The system heap, as the heap allocators see it.
#pragma once

#include <cstddef>

class LowLevelAllocator
{
public:
    static void* Malloc(size_t size);
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
    // Zeroed memory; a count * size product that overflows is refused with a log.
    static void* Calloc(size_t count, size_t size);
};
