// One contiguous block used as a stack: allocation bumps the top, freeing the top pops
// it (and any blocks below it that were freed out of order). What the block cannot
// serve goes to the allocator of the fallback label. Belongs to one thread; no lock.
#pragma once

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

#include <cstdint>

class StackAllocator final : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, MemoryLabel fallbackLabel, const char* name);
    ~StackAllocator() override;

    // The common cases (an alignment up to 16 with room in the block, freeing a block of
    // the stack) are inline: every temporary allocation of a thread comes here.
    void* Allocate(size_t size, size_t align) override
    {
        if (__builtin_expect(align <= 16 && (align & (align - 1)) == 0 && size <= kMaxBlockAllocation, 1)) {
            const uintptr_t mask = align != 0 ? align - 1 : 0;
            const uintptr_t candidate = (reinterpret_cast<uintptr_t>(m_TopEnd) + mask) & ~mask;
            // The candidate and the room both lie below 2^48: the sum cannot wrap, and
            // it passes only when the candidate lies inside the block.
            if (__builtin_expect(
                    candidate + ((kHeaderSize + size + mask) & ~mask) <= reinterpret_cast<uintptr_t>(m_BlockEnd), 1))
                return Push(reinterpret_cast<char*>(candidate + kHeaderSize), size);
        }
        return AllocateSlow(size, align);
    }
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override { TryDeallocate(ptr); }
    bool TryDeallocate(void* ptr) override
    {
        if (__builtin_expect(FreeIfInBlock(ptr), 1))
            return true;
        return FreeOutsideBlock(ptr);
    }
    // Frees the pointer when it lies in the stack's own block; returns whether it did. The
    // top (the usual case) needs no test of the block: it always lies in it.
    bool FreeIfInBlock(void* ptr)
    {
        if (ptr == m_LastAlloc && ptr != nullptr) {
            FreeTop(ptr);
            return true;
        }
        if (!InBlock(ptr))
            return false;
        FreeBelowTop(ptr);
        return true;
    }
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    // The live blocks of the block: their sizes, their number, and 16 bytes of header each.
    size_t GetAllocatedMemorySize() const override { return static_cast<uint32_t>(m_Live); }
    int32_t GetNumberOfAllocations() const override { return static_cast<int32_t>(m_Live >> kLiveCountShift); }
    size_t GetBookKeepingMemorySize() const override { return 16 * static_cast<size_t>(GetNumberOfAllocations()); }
    // Grows the block when it overflowed and nothing is live in it.
    void FrameMaintenance(bool cleanup) override;

    size_t GetBlockSize() const { return m_BlockSize; }
    const void* GetTop() const { return m_LastAlloc; }
    uint64_t GetOverflowBytes() const { return m_OverflowBytes; }
    uint64_t GetPeakOverflowBytes() const { return m_PeakOverflowBytes; }
    bool InBlock(const void* ptr) const
    {
        // One unsigned compare: an address below the block wraps around to a large offset.
        return reinterpret_cast<uintptr_t>(ptr) - reinterpret_cast<uintptr_t>(m_Block) < m_BlockSize;
    }

    // The block size after growth: the first of 1, 2, 4, ... (doubling up to 1 MB,
    // then adding 1 MB per step) that is at least `needed`.
    static size_t GrownBlockSize(size_t needed);

private:
    // The 16 bytes before a user pointer: the previous top, then (size << 1) | freed.
    struct Header
    {
        char* previous;
        uint32_t sizeWord;
        uint32_t unused;
    };
    static constexpr size_t kHeaderSize = 16;
    static constexpr uint32_t kFreedBit = 1;
    static constexpr size_t kMaxBlockAllocation = 0x7FFFFFFF;
    // m_Live holds the bytes of the live blocks of the block in its low 32 bits and their
    // number above: one word changed per allocation and free. A block is at most 4 GiB,
    // so the bytes (at most the block size less a header) never reach the count.
    static constexpr int kLiveCountShift = 32;
    static constexpr uint64_t kLiveCountUnit = uint64_t(1) << kLiveCountShift;
    static constexpr size_t kMaxBlockSize = size_t(1) << 32;
    static Header* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderSize);
    }

    // Puts a block of `size` bytes at `ptr` (room checked) on top of the stack.
    void* Push(char* ptr, size_t size)
    {
        Header* header = HeaderOf(ptr);
        header->previous = m_LastAlloc;
        header->sizeWord = static_cast<uint32_t>(size << 1);
        m_LastAlloc = ptr;
        m_TopEnd = ptr + size;
        // The counters are the owner's alone: each is read once and written once.
        const uint64_t live = m_Live + (kLiveCountUnit + size);
        m_Live = live;
        const uint32_t allocated = static_cast<uint32_t>(live);
        if (allocated > m_PeakAllocatedBytes)
            m_PeakAllocatedBytes = allocated;
        if (ptr == nullptr) // a block's pointer never is: lets callers skip the test
            __builtin_unreachable();
        return ptr;
    }
    // Frees the top block (not null): the top moves down to the next live block.
    void FreeTop(void* ptr)
    {
        Header* header = HeaderOf(ptr);
        const uint64_t live = m_Live - (kLiveCountUnit + (header->sizeWord >> 1));
        m_Live = live;
        // The top's header is not looked at again. Usually the block below it is live (or
        // there is none): the top moves down to it here; blocks below freed out of order
        // are popped by PopFreed.
        char* const previous = header->previous;
        if (previous == nullptr) {
            m_LastAlloc = nullptr;
            m_TopEnd = m_Block;
            return;
        }
        const uint32_t below = HeaderOf(previous)->sizeWord;
        if (__builtin_expect((below & kFreedBit) != 0, 0))
            return PopFreed(previous, live);
        m_LastAlloc = previous;
        m_TopEnd = previous + (below >> 1);
    }
    // Frees a live block of the block below the top: it is marked, and reclaimed when the
    // blocks above it go.
    void FreeBelowTop(void* ptr)
    {
        Header* header = HeaderOf(ptr);
        const uint32_t sizeWord = header->sizeWord;
        m_Live = m_Live - (kLiveCountUnit + (sizeWord >> 1));
        header->sizeWord = sizeWord | kFreedBit;
    }
    void* AllocateSlow(size_t size, size_t align);
    // The top was freed and `below`, the block under it, was freed out of order: pops
    // them and every block below freed out of order. `live` is the stack's word after
    // the free.
    void PopFreed(char* below, uint64_t live);
    bool FreeOutsideBlock(void* ptr);
    BaseAllocator* Fallback() const;
    // The end of the top allocation, or the block start.
    void SetTopEnd();

    char* m_Block;
    size_t m_BlockSize;
    MemoryLabel m_FallbackLabel;
    char* m_LastAlloc;
    uint64_t m_OverflowBytes;
    uint64_t m_PeakOverflowBytes;
    // The end of the top allocation, or the block start when the stack is empty: kept so
    // that allocating needs no look at the top's header.
    char* m_TopEnd;
    // The end of the block (m_Block + m_BlockSize).
    char* m_BlockEnd;
    // The live blocks' bytes and number (see kLiveCountShift); read by statistics on
    // any thread.
    AllocatorCounter<uint64_t> m_Live;
};
