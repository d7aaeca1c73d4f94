// One contiguous block used as a stack: allocation bumps the top, freeing the top pops
// it (and any blocks below it that were freed out of order). What the block cannot
// serve goes to the allocator of the fallback label. Belongs to one thread; no lock.
#pragma once

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

class StackAllocator final : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, MemoryLabel fallbackLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    // 16 bytes of header per live block in the block.
    size_t GetBookKeepingMemorySize() const override { return 16 * static_cast<size_t>(GetNumberOfAllocations()); }
    // Grows the block when it overflowed and nothing is live in it.
    void FrameMaintenance(bool cleanup) override;

    size_t GetBlockSize() const { return m_BlockSize; }
    const void* GetTop() const { return m_LastAlloc; }
    uint64_t GetOverflowBytes() const { return m_OverflowBytes; }
    uint64_t GetPeakOverflowBytes() const { return m_PeakOverflowBytes; }
    bool InBlock(const void* ptr) const
    {
        return static_cast<const char*>(ptr) >= m_Block && static_cast<const char*>(ptr) < m_Block + m_BlockSize;
    }

    // The block size after growth: the first of 1, 2, 4, ... (doubling up to 1 MB,
    // then adding 1 MB per step) that is at least `needed`.
    static size_t GrownBlockSize(size_t needed);

private:
    BaseAllocator* Fallback() const;
    char* TopEnd() const;

    char* m_Block;
    size_t m_BlockSize;
    MemoryLabel m_FallbackLabel;
    char* m_LastAlloc;
    uint64_t m_OverflowBytes;
    uint64_t m_PeakOverflowBytes;
};
