#include "Runtime/foundation/memory/LowLevelAllocator.h"

#include <cstdint>

#include "Runtime/foundation/log/LogAssert.h"

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size) {
        ReportLogMessage("Overflow in memory allocator.", 0, "", __LINE__, kLogModeError | kLogModeFatal, 0, 0, 0);
        return nullptr;
    }
    return std::calloc(count, size);
}
