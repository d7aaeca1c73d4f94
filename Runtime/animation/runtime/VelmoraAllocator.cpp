#include "Runtime/animation/runtime/VelmoraAllocator.h"

#include "Runtime/foundation/memory/MemoryManager.h"

namespace velmora::memory {

void* VelmoraAllocator::Allocate(size_t size, size_t align)
{
    return LabelledMallocWithOptions(size, align, static_cast<MemoryLabel>(m_Label), kAllocateOptionNone, "", __LINE__);
}

void VelmoraAllocator::Deallocate(void* ptr)
{
    LabelledFree(ptr, static_cast<MemoryLabel>(m_Label));
}

} // namespace velmora::memory
