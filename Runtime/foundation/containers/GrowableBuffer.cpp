#include "Runtime/foundation/containers/GrowableBuffer.h"

#include <cstring>

#include "Runtime/foundation/memory/MemoryManager.h"

void CopyGrowableBuffer(GrowableBuffer& destination, const GrowableBuffer& source)
{
    if (&destination == &source)
        return;
    ReleaseGrowableBuffer(destination);
    if (source.capacity == 0)
        return;
    destination.data = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemLabelUtility, source.capacity, 64));
    destination.capacity = source.capacity;
    destination.size = source.size;
    if (source.size != 0)
        std::memcpy(destination.data, source.data, source.size);
}

void ReleaseGrowableBuffer(GrowableBuffer& buffer)
{
    if (buffer.data != nullptr)
        VORLA_FREE(kMemLabelUtility, buffer.data);
    buffer = GrowableBuffer();
}
