#include "Runtime/foundation/memory/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>

#include "Runtime/foundation/log/LogAssert.h"

void* LowLevelAllocator::Malloc(size_t size)
{
    return std::malloc(size);
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    return std::realloc(ptr, size);
}

void LowLevelAllocator::Free(void* ptr)
{
    std::free(ptr);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size) {
        ReportLogMessage("Overflow in memory allocator.", 0, "", __LINE__, kLogModeError | kLogModeFatal, 0, 0, 0);
        return nullptr;
    }
    return std::calloc(count, size);
}
