#include "Runtime/foundation/memory/StackAllocator.h"

#include <cstdint>
#include <cstring>

#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
uintptr_t AlignUp(uintptr_t value, size_t align)
{
    if ((align & (align - 1)) == 0)
        return (value + align - 1) & ~(align - 1);
    return (value + align - 1) / align * align;
}
} // namespace

StackAllocator::StackAllocator(size_t blockSize, MemoryLabel fallbackLabel, const char* name)
    : BaseAllocator(name),
      // A block over 4 GiB cannot be had (the live bytes are counted in 32 bits): all goes
      // to the fallback then, as when the system has no memory for the block.
      m_Block(blockSize <= kMaxBlockSize ? static_cast<char*>(LowLevelAllocator::Malloc(blockSize)) : nullptr),
      m_BlockSize(m_Block != nullptr ? blockSize : 0), m_FallbackLabel(fallbackLabel), m_LastAlloc(nullptr),
      m_OverflowBytes(0), m_PeakOverflowBytes(0), m_TopEnd(m_Block), m_BlockEnd(m_Block + m_BlockSize), m_Live(0)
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

void StackAllocator::SetTopEnd()
{
    m_TopEnd = m_LastAlloc != nullptr ? m_LastAlloc + (HeaderOf(m_LastAlloc)->sizeWord >> 1) : m_Block;
}

void* StackAllocator::AllocateSlow(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    uintptr_t candidate = AlignUp(reinterpret_cast<uintptr_t>(m_TopEnd), align);
    uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    size_t headerRoom = AlignUp(kHeaderSize, align);
    if (m_Block != nullptr && size <= kMaxBlockAllocation && candidate < blockEnd &&
        blockEnd - candidate >= AlignUp(headerRoom + size, align))
        return Push(reinterpret_cast<char*>(candidate + headerRoom), size);

    BaseAllocator* fallback = Fallback();
    void* ptr = fallback != nullptr ? fallback->Allocate(size, MemoryManager::RoundAlignment(align)) : nullptr;
    if (ptr == nullptr)
        return nullptr;
    m_OverflowBytes += fallback->GetPtrSize(ptr);
    if (m_OverflowBytes > m_PeakOverflowBytes)
        m_PeakOverflowBytes = m_OverflowBytes;
    return ptr;
}

void StackAllocator::PopFreed(char* below, uint64_t live)
{
    if ((live >> kLiveCountShift) == 0) {
        // Nothing in the block is live: every block goes at once.
        m_LastAlloc = nullptr;
        m_TopEnd = m_Block;
        return;
    }
    // A live block lies below: walk down to it. Each step waits for the header it reads,
    // so the headers further down (the blocks lie in address order) are asked for early.
    char* top = below;
    uint32_t sizeWord = 0;
    do {
        top = HeaderOf(top)->previous;
        if (top == nullptr)
            break;
        // (As integers: the addresses may lie below the block.)
        const uintptr_t at = reinterpret_cast<uintptr_t>(top);
        __builtin_prefetch(reinterpret_cast<const void*>(at - 256));
        __builtin_prefetch(reinterpret_cast<const void*>(at - 512));
        sizeWord = HeaderOf(top)->sizeWord;
    } while ((sizeWord & kFreedBit) != 0);
    m_LastAlloc = top;
    m_TopEnd = top != nullptr ? top + (sizeWord >> 1) : m_Block;
}

bool StackAllocator::FreeOutsideBlock(void* ptr)
{
    if (ptr == nullptr)
        return true;
    BaseAllocator* fallback = Fallback();
    m_OverflowBytes -= fallback->GetPtrSize(ptr);
    fallback->Deallocate(ptr);
    return true;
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

    size_t oldSize = (HeaderOf(ptr)->sizeWord >> 1);
    char* blockEnd = m_Block + m_BlockSize;
    char* freeStart = reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(m_TopEnd), align));
    ptrdiff_t freeSpace = blockEnd - freeStart;
    bool aligned = reinterpret_cast<uintptr_t>(ptr) % align == 0;
    if ((oldSize >= size || ptr == m_LastAlloc) && aligned && size <= kMaxBlockAllocation &&
        freeSpace + static_cast<ptrdiff_t>(oldSize) > static_cast<ptrdiff_t>(size)) {
        Header* header = HeaderOf(ptr);
        header->sizeWord = static_cast<uint32_t>(size << 1) | (header->sizeWord & kFreedBit);
        // The count stays; the bytes change by new - old (modulo 2^64, as the word does).
        const uint64_t live = m_Live + (static_cast<uint64_t>(size) - oldSize);
        m_Live = live;
        if (static_cast<uint32_t>(live) > m_PeakAllocatedBytes)
            m_PeakAllocatedBytes = static_cast<uint32_t>(live);
        if (ptr == m_LastAlloc)
            SetTopEnd();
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
        return (HeaderOf(ptr)->sizeWord >> 1);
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
    // A block over 4 GiB cannot be had (see the constructor): the old one stays.
    char* block = size <= kMaxBlockSize ? static_cast<char*>(LowLevelAllocator::Malloc(size)) : nullptr;
    if (block != nullptr) {
        LowLevelAllocator::Free(m_Block);
        m_Block = block;
        m_BlockSize = size;
        m_TotalReservedBytes = size;
        m_TopEnd = m_Block;
        m_BlockEnd = m_Block + m_BlockSize;
    }
    m_OverflowBytes = 0;
    m_PeakOverflowBytes = 0;
}
