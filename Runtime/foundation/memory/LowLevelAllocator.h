// The system heap, as the heap allocators see it.
#pragma once

#include <cstddef>
#include <cstdlib>

class LowLevelAllocator
{
public:
    static void* Malloc(size_t size) { return std::malloc(size); }
    static void* Realloc(void* ptr, size_t size) { return std::realloc(ptr, size); }
    static void Free(void* ptr) { std::free(ptr); }
    // Zeroed memory; a count * size product that overflows is refused with a log.
    static void* Calloc(size_t count, size_t size);
};
