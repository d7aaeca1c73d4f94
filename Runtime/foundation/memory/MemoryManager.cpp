// Interim implementation: plain aligned system allocation for every label, until the
// memory manager with its allocator table replaces it.
#include "Runtime/foundation/memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
size_t RoundAlign(size_t align)
{
    return ((align - 1) | 15) + 1;
}
} // namespace

void* LabelledMallocWithOptions(size_t size, size_t align, MemoryLabel, int32_t, const char*, int)
{
    if (size == 0)
        size = 1;
    align = RoundAlign(align);
    void* p = nullptr;
    if (posix_memalign(&p, align, size) != 0)
        return nullptr;
    return p;
}

void* LabelledMalloc(size_t size, MemoryLabel label, size_t align, const char* file, int line)
{
    return LabelledMallocWithOptions(size, align, label, 0, file, line);
}

void* LabelledCalloc(size_t count, size_t size, size_t align, MemoryLabel label, int32_t options, const char* file,
                     int line)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void* p = LabelledMallocWithOptions(count * size, align, label, options, file, line);
    if (p)
        std::memset(p, 0, count * size);
    return p;
}

void* LabelledRealloc(void* ptr, size_t size, size_t align, MemoryLabel label, int32_t options, const char* file,
                      int line)
{
    if (ptr == nullptr)
        return LabelledMallocWithOptions(size, align, label, options, file, line);
    if (size == 0)
    {
        std::free(ptr);
        return nullptr;
    }
    void* p = LabelledMallocWithOptions(size, align, label, options, file, line);
    if (p)
    {
        size_t old = malloc_usable_size(ptr);
        std::memcpy(p, ptr, old < size ? old : size);
        std::free(ptr);
    }
    return p;
}

void LabelledFree(void* ptr, MemoryLabel)
{
    std::free(ptr);
}

void LabelledFreeNoExcept(void* ptr, MemoryLabel) noexcept
{
    std::free(ptr);
}
