#include "Runtime/foundation/memory/StackAllocator.h"

#include <cstdint>
#include <cstring>

#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
// The 16 bytes before a user pointer: the previous top, then (size << 1) | freed.
constexpr size_t kHeaderSize = 16;
constexpr uint32_t kFreedBit = 1;
constexpr size_t kMaxBlockAllocation = 0x7FFFFFFF;

struct Header
{
    char* previous;
    uint32_t sizeWord;
    uint32_t unused;
};

Header* HeaderOf(const void* ptr)
{
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderSize);
}

size_t SizeOf(const void* ptr)
{
    return HeaderOf(ptr)->sizeWord >> 1;
}

bool IsFreed(const void* ptr)
{
    return (HeaderOf(ptr)->sizeWord & kFreedBit) != 0;
}

uintptr_t AlignUp(uintptr_t value, size_t align)
{
    if ((align & (align - 1)) == 0)
        return (value + align - 1) & ~(align - 1);
    return (value + align - 1) / align * align;
}
} // namespace

StackAllocator::StackAllocator(size_t blockSize, MemoryLabel fallbackLabel, const char* name)
    : BaseAllocator(name), m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize))),
      m_BlockSize(m_Block != nullptr ? blockSize : 0), m_FallbackLabel(fallbackLabel), m_LastAlloc(nullptr),
      m_OverflowBytes(0), m_PeakOverflowBytes(0)
{
    m_TotalReservedBytes = m_BlockSize;
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block);
}

BaseAllocator* StackAllocator::Fallback() const
{
    return GetMemoryManager().GetAllocator(m_FallbackLabel);
}

char* StackAllocator::TopEnd() const
{
    return m_LastAlloc != nullptr ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block;
}

void* StackAllocator::Allocate(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    uintptr_t candidate = AlignUp(reinterpret_cast<uintptr_t>(TopEnd()), align);
    uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    size_t headerRoom = AlignUp(kHeaderSize, align);
    if (m_Block != nullptr && size <= kMaxBlockAllocation && candidate < blockEnd &&
        blockEnd - candidate >= AlignUp(headerRoom + size, align)) {
        char* ptr = reinterpret_cast<char*>(candidate + headerRoom);
        Header* header = HeaderOf(ptr);
        header->previous = m_LastAlloc;
        header->sizeWord = static_cast<uint32_t>(size << 1);
        m_LastAlloc = ptr;
        m_TotalAllocatedBytes += size;
        m_NumAllocations++;
        UpdatePeak();
        return ptr;
    }

    BaseAllocator* fallback = Fallback();
    void* ptr = fallback != nullptr ? fallback->Allocate(size, MemoryManager::RoundAlignment(align)) : nullptr;
    if (ptr == nullptr)
        return nullptr;
    m_OverflowBytes += fallback->GetPtrSize(ptr);
    if (m_OverflowBytes > m_PeakOverflowBytes)
        m_PeakOverflowBytes = m_OverflowBytes;
    return ptr;
}

bool StackAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    if (InBlock(ptr)) {
        Header* header = HeaderOf(ptr);
        m_TotalAllocatedBytes -= header->sizeWord >> 1;
        m_NumAllocations--;
        header->sizeWord |= kFreedBit;
        // Popping the top also reclaims blocks below it that were freed out of order.
        if (ptr == m_LastAlloc) {
            while (m_LastAlloc != nullptr && IsFreed(m_LastAlloc))
                m_LastAlloc = HeaderOf(m_LastAlloc)->previous;
        }
        return true;
    }
    BaseAllocator* fallback = Fallback();
    m_OverflowBytes -= fallback->GetPtrSize(ptr);
    fallback->Deallocate(ptr);
    return true;
}

void StackAllocator::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

void* StackAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (align == 0)
        align = 1;
    if (!InBlock(ptr)) {
        BaseAllocator* fallback = Fallback();
        size_t oldSize = fallback->GetPtrSize(ptr);
        void* moved = fallback->Reallocate(ptr, size, MemoryManager::RoundAlignment(align));
        if (moved != nullptr) {
            m_OverflowBytes += fallback->GetPtrSize(moved);
            m_OverflowBytes -= oldSize;
            if (m_OverflowBytes > m_PeakOverflowBytes)
                m_PeakOverflowBytes = m_OverflowBytes;
        }
        return moved;
    }

    size_t oldSize = SizeOf(ptr);
    char* blockEnd = m_Block + m_BlockSize;
    char* freeStart = reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(TopEnd()), align));
    ptrdiff_t freeSpace = blockEnd - freeStart;
    bool aligned = reinterpret_cast<uintptr_t>(ptr) % align == 0;
    if ((oldSize >= size || ptr == m_LastAlloc) && aligned && size <= kMaxBlockAllocation &&
        freeSpace + static_cast<ptrdiff_t>(oldSize) > static_cast<ptrdiff_t>(size)) {
        Header* header = HeaderOf(ptr);
        header->sizeWord = static_cast<uint32_t>(size << 1) | (header->sizeWord & kFreedBit);
        m_TotalAllocatedBytes += size;
        m_TotalAllocatedBytes -= oldSize;
        UpdatePeak();
        return ptr;
    }

    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
    TryDeallocate(ptr);
    return moved;
}

bool StackAllocator::Contains(const void* ptr) const
{
    if (ptr != nullptr && ptr == m_LastAlloc)
        return true;
    if (m_LastAlloc != nullptr && InBlock(ptr))
        return true;
    BaseAllocator* fallback = Fallback();
    return fallback != nullptr && fallback->Contains(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr) const
{
    if (InBlock(ptr))
        return SizeOf(ptr);
    // Overflow blocks carry the fallback allocator's header, not ours.
    BaseAllocator* fallback = Fallback();
    return fallback != nullptr ? fallback->GetPtrSize(ptr) : 0;
}

size_t StackAllocator::GrownBlockSize(size_t needed)
{
    constexpr size_t kStep = 0x100000;
    size_t size = 1;
    while (size < needed)
        size = size <= kStep ? size * 2 : size + kStep;
    return size;
}

void StackAllocator::FrameMaintenance(bool)
{
    if (m_LastAlloc != nullptr || m_OverflowBytes != 0 || m_PeakOverflowBytes == 0)
        return;
    size_t size = GrownBlockSize(m_BlockSize + m_PeakOverflowBytes);
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(size));
    if (block != nullptr) {
        LowLevelAllocator::Free(m_Block);
        m_Block = block;
        m_BlockSize = size;
        m_TotalReservedBytes = size;
    }
    m_OverflowBytes = 0;
    m_PeakOverflowBytes = 0;
}
