// The general allocator: one system block per allocation with a small header, and a
// record of every live block at 16-byte granularity (a region table, then a bit map per
// 32 MiB) so that ownership of any pointer is answered with a fixed walk. Safe from any thread without one global lock:
// the tracking is striped and counts the blocks' bytes and their peak exactly beside the
// records (see PointerTracker).
#pragma once

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/PointerTracker.h"

template <class LLAlloc> class VorlaDefaultAllocator final : public BaseAllocator
{
public:
    // Distinct upper address halves (4 GiB regions) that can be tracked; entry 0 is
    // the region below 4 GiB.
    static constexpr int kRegionCount = PointerTracker::kRegionCount;

    explicit VorlaDefaultAllocator(const char* name);
    ~VorlaDefaultAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    // The ownership test and the removal in one walk of the tracking.
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    // The live blocks, their bytes and peak are those the tracking counts (summed over
    // its stripes when asked). Reserved: the blocks and their accounting; bookkeeping:
    // 23 bytes a block and the tracking maps in use.
    size_t GetAllocatedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    int32_t GetNumberOfAllocations() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;

    // For the memory manager's route to a label whose allocator is this class, inline (no
    // virtual call, no frame of their own): Allocate with the usual alignment (16); and
    // the usual case of TryDeallocate for a pointer that is not null, true when it freed
    // the block, false (nothing changed) when TryDeallocate must decide.
    __attribute__((always_inline)) inline void* AllocateUsual(size_t size);
    __attribute__((always_inline)) inline bool DeallocateStraight(void* ptr);

private:
    // Allocate for the alignments the system heap does not already give: a block with
    // align - 1 bytes of slack.
    __attribute__((noinline)) void* AllocateWithSlack(size_t size, size_t align);
    // Records a new block (the usual case inline) and returns the user pointer, or
    // refuses it.
    inline void* Record(void* block, void* user, size_t size);
    // Records a new block when the tracking's usual case could not; refuses (frees) it
    // when it cannot be tracked.
    __attribute__((noinline)) void* RecordSlowly(void* block, void* user, size_t size);
    // Removes a block's record when the tracking's usual case could not, and frees it.
    __attribute__((noinline)) void RemoveSlowly(void* block, void* user, size_t size);
    // Logs (once per nesting) that a block lies outside the trackable regions.
    static void ReportUntrackedBlock();

    PointerTracker m_Tracker;
};

class LowLevelAllocator;
extern template class VorlaDefaultAllocator<LowLevelAllocator>;
