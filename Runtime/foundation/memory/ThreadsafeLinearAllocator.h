// A lock-free bump allocator over fixed-size blocks for job temporaries (label 2).
// Allocation and freeing are atomic adds; a block is reused once all of its
// allocations are freed. Requests a block cannot hold go to label 3.
#pragma once

#include <atomic>

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/threads/Mutex.h"

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    static constexpr uint32_t kLiveMarker = 0xD06F00D;
    static constexpr uint32_t kFreedMarker = 0xDCDCDCD;

    ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlocks, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    // With cleanup set, reports blocks that still hold allocations.
    void FrameMaintenance(bool cleanup) override;

    int32_t GetBlockCount() const { return m_NumBlocks.load(); }
    int32_t GetOverflowCount() const { return m_OverflowCount.load(); }

private:
    struct Block
    {
        char* memory;
        std::atomic<int32_t> usedSize;
        std::atomic<int32_t> allocationCount;
    };

    // Under the mutex: makes an idle block (or a new one) current; false when none.
    bool MoveToNextBlock();
    bool InAnyBlock(const void* ptr) const;
    // The record of live overflow blocks (their user pointers), under the mutex: a freed
    // overflow block is gone, so a second free is told by the record, not its header.
    bool AddOverflow(void* ptr);
    bool RemoveOverflow(void* ptr);

    Block* m_Blocks;
    std::atomic<int32_t> m_CurrentBlock;
    std::atomic<int32_t> m_NumBlocks;
    std::atomic<int32_t> m_OverflowCount;
    int32_t m_BlockSize;
    int32_t m_MaxBlocks;
    void** m_Overflows;
    size_t m_OverflowCapacity;
    mutable Mutex m_Mutex;
};
