#include "Runtime/foundation/memory/BaseAllocator.h"

#include <atomic>

namespace {
// Process-wide: the first allocator gets identifier 1. Constant-initialised, so it is
// ready for allocators built during static initialisation.
std::atomic<int32_t> g_AllocatorIdentifierCounter{0};
} // namespace

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(g_AllocatorIdentifierCounter.fetch_add(1) + 1), m_NumAllocations(0),
      m_TotalAllocatedBytes(0), m_TotalReservedBytes(0), m_PeakAllocatedBytes(0), m_BookKeepingMemoryUsage(0)
{
}

BaseAllocator::~BaseAllocator() {}

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}

void BaseAllocator::ThreadInitialize(BaseAllocator*) {}

void BaseAllocator::FrameMaintenance(bool) {}
