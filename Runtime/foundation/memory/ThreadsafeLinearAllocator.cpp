#include "Runtime/foundation/memory/ThreadsafeLinearAllocator.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
// The 16 bytes before a user pointer: the requested size, then a tag with the block
// index (bits 0-7), the overflow bit (8), the distance from the reserved region's
// start to the user pointer (bits 9-31) and the live or freed marker (bits 32-59).
struct Header
{
    uint64_t size;
    uint64_t tag;
};

constexpr uint64_t kOverflowBit = 0x100;
constexpr int kDistanceShift = 9;
constexpr uint64_t kDistanceMask = 0x7FFFFF;
constexpr int kMarkerShift = 32;
constexpr uint64_t kMarkerMask = 0xFFFFFFF;
constexpr size_t kMaxAlignment = size_t(1) << 22;

Header* HeaderOf(const void* ptr)
{
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - sizeof(Header));
}

void ReportInvalidPointer()
{
    ReportLogMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", 0, "", __LINE__,
                     kLogModeError, 0, 0, 0);
}

uintptr_t AlignUp(uintptr_t value, size_t align)
{
    return (value + align - 1) / align * align;
}
} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlocks, const char* name)
    : BaseAllocator(name), m_Blocks(nullptr), m_CurrentBlock(-1), m_NumBlocks(0), m_OverflowCount(0),
      m_BlockSize(blockSize), m_MaxBlocks(maxBlocks > 256 ? 256 : maxBlocks), m_Overflows(nullptr),
      m_OverflowCapacity(0)
{
    m_Blocks = static_cast<Block*>(LowLevelAllocator::Malloc(sizeof(Block) * static_cast<size_t>(m_MaxBlocks)));
    if (m_Blocks == nullptr) {
        m_MaxBlocks = 0;
        return;
    }
    for (int32_t i = 0; i < m_MaxBlocks; ++i) {
        Block* block = new (&m_Blocks[i]) Block;
        block->memory = nullptr;
        block->usedSize.store(0);
        block->allocationCount.store(0);
    }
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    MutexAutoLock lock(m_Mutex);
    int32_t count = m_NumBlocks.load();
    for (int32_t i = 0; i < count; ++i)
        LowLevelAllocator::Free(m_Blocks[i].memory);
    for (int32_t i = 0; i < m_MaxBlocks; ++i)
        m_Blocks[i].~Block();
    LowLevelAllocator::Free(m_Blocks);
    LowLevelAllocator::Free(m_Overflows);
    m_Blocks = nullptr;
    m_NumBlocks.store(0);
    m_CurrentBlock.store(-1);
}

bool ThreadsafeLinearAllocator::AddOverflow(void* ptr)
{
    MutexAutoLock lock(m_Mutex);
    size_t count = static_cast<size_t>(m_OverflowCount.load());
    if (count == m_OverflowCapacity) {
        size_t capacity = m_OverflowCapacity == 0 ? 16 : m_OverflowCapacity * 2;
        void* grown = LowLevelAllocator::Realloc(m_Overflows, capacity * sizeof(void*));
        if (grown == nullptr)
            return false;
        m_Overflows = static_cast<void**>(grown);
        m_OverflowCapacity = capacity;
    }
    m_Overflows[count] = ptr;
    m_OverflowCount.store(static_cast<int32_t>(count + 1));
    return true;
}

bool ThreadsafeLinearAllocator::RemoveOverflow(void* ptr)
{
    MutexAutoLock lock(m_Mutex);
    int32_t count = m_OverflowCount.load();
    for (int32_t i = 0; i < count; ++i) {
        if (m_Overflows[i] == ptr) {
            m_Overflows[i] = m_Overflows[count - 1];
            m_OverflowCount.store(count - 1);
            return true;
        }
    }
    return false;
}

bool ThreadsafeLinearAllocator::MoveToNextBlock()
{
    int32_t current = m_CurrentBlock.load();
    int32_t count = m_NumBlocks.load();
    for (int32_t i = 0; i < count; ++i) {
        if (i != current && m_Blocks[i].allocationCount.load() == 0) {
            m_Blocks[i].usedSize.store(0);
            m_CurrentBlock.store(i);
            return true;
        }
    }
    if (count < m_MaxBlocks) {
        char* memory = static_cast<char*>(LowLevelAllocator::Malloc(static_cast<size_t>(m_BlockSize)));
        if (memory != nullptr) {
            m_Blocks[count].memory = memory;
            m_Blocks[count].usedSize.store(0);
            m_Blocks[count].allocationCount.store(0);
            m_NumBlocks.store(count + 1);
            m_CurrentBlock.store(count);
            return true;
        }
    }
    m_CurrentBlock.store(-1);
    return false;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    if (align > kMaxAlignment || size > SIZE_MAX - align - 15)
        return nullptr;
    size_t needed = size + align + 15;
    char* region = nullptr;
    int32_t blockIndex = -1;
    if (needed < static_cast<size_t>(m_BlockSize)) {
        while (true) {
            int32_t index = m_CurrentBlock.load();
            if (index == -1) {
                // The first block is made on the first request.
                if (m_NumBlocks.load() != 0)
                    break;
                MutexAutoLock lock(m_Mutex);
                if (m_CurrentBlock.load() == -1 && m_NumBlocks.load() == 0 && !MoveToNextBlock())
                    break;
                continue;
            }
            Block& block = m_Blocks[index];
            block.allocationCount.fetch_add(1);
            int32_t end = block.usedSize.fetch_add(static_cast<int32_t>(needed)) + static_cast<int32_t>(needed);
            if (end <= m_BlockSize) {
                region = block.memory + end - needed;
                blockIndex = index;
                break;
            }
            block.allocationCount.fetch_sub(1);
            MutexAutoLock lock(m_Mutex);
            if (m_CurrentBlock.load() == index)
                MoveToNextBlock();
        }
    }

    uint64_t tag;
    if (region == nullptr) {
        region = static_cast<char*>(LabelledMallocWithOptions(needed, 16, kMemLabelTempOverflow, 0, "", __LINE__));
        if (region == nullptr)
            return nullptr;
        tag = kOverflowBit;
    } else {
        tag = static_cast<uint64_t>(blockIndex);
    }
    char* ptr = reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(region) + sizeof(Header), align));
    uint64_t distance = static_cast<uint64_t>(ptr - region);
    Header* header = HeaderOf(ptr);
    header->size = size;
    header->tag = tag | (distance << kDistanceShift) | (static_cast<uint64_t>(kLiveMarker) << kMarkerShift);
    if (tag == kOverflowBit && !AddOverflow(ptr)) {
        LabelledFree(region, kMemLabelTempOverflow);
        return nullptr;
    }
    return ptr;
}

void ThreadsafeLinearAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    // Outside the blocks only a live overflow block may be freed, and only the record
    // says which are live: the header of a freed one is no longer ours to read.
    const bool inBlock = InAnyBlock(ptr);
    if (!inBlock && !RemoveOverflow(ptr)) {
        ReportInvalidPointer();
        return;
    }
    Header* header = HeaderOf(ptr);
    uint64_t tag = header->tag;
    if (((tag >> kMarkerShift) & kMarkerMask) != kLiveMarker || ((tag & kOverflowBit) != 0) == inBlock) {
        ReportInvalidPointer();
        return;
    }
    header->tag = (tag & 0xFFFFFFFFu) | (static_cast<uint64_t>(kFreedMarker) << kMarkerShift);
    if ((tag & kOverflowBit) != 0) {
        uint64_t distance = (tag >> kDistanceShift) & kDistanceMask;
        LabelledFree(static_cast<char*>(ptr) - distance, kMemLabelTempOverflow);
        return;
    }
    int32_t index = static_cast<int32_t>(tag & 0xFF);
    Block& block = m_Blocks[index];
    if (block.allocationCount.fetch_sub(1) == 1 && m_CurrentBlock.load() == -1) {
        // Everything was exhausted: the block that just emptied becomes current.
        MutexAutoLock lock(m_Mutex);
        if (m_CurrentBlock.load() == -1 && block.allocationCount.load() == 0) {
            block.usedSize.store(0);
            m_CurrentBlock.store(index);
        }
    }
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* ptr)
{
    Deallocate(ptr);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (align == 0)
        align = 1;
    size_t oldSize = HeaderOf(ptr)->size;
    if (oldSize >= size && reinterpret_cast<uintptr_t>(ptr) % align == 0)
        return ptr;
    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return moved;
}

bool ThreadsafeLinearAllocator::InAnyBlock(const void* ptr) const
{
    const char* p = static_cast<const char*>(ptr);
    int32_t count = m_NumBlocks.load();
    for (int32_t i = 0; i < count; ++i) {
        if (p >= m_Blocks[i].memory && p < m_Blocks[i].memory + m_BlockSize)
            return true;
    }
    return false;
}

bool ThreadsafeLinearAllocator::Contains(const void* ptr) const
{
    if (InAnyBlock(ptr))
        return true;
    if (m_OverflowCount.load() > 0) {
        BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemLabelTempOverflow);
        return overflow != nullptr && overflow->Contains(ptr);
    }
    return false;
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* ptr) const
{
    return static_cast<size_t>(HeaderOf(ptr)->size);
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    int32_t count = m_NumBlocks.load();
    for (int32_t i = 0; i < count; ++i) {
        if (m_Blocks[i].allocationCount.load() > 0) {
            int32_t used = m_Blocks[i].usedSize.load();
            total += static_cast<size_t>(used < m_BlockSize ? used : m_BlockSize);
        }
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return static_cast<size_t>(m_NumBlocks.load()) * static_cast<size_t>(m_BlockSize);
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    if (!cleanup)
        return;
    int32_t count = m_NumBlocks.load();
    for (int32_t i = 0; i < count; ++i) {
        if (m_Blocks[i].allocationCount.load() > 0) {
            ReportLogMessage("There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact "
                             "performance",
                             0, "", __LINE__, kLogModeError, 0, 0, 0);
            return;
        }
    }
}
