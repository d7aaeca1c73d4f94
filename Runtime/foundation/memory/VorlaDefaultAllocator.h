// The general allocator: one system block per allocation with a small header, and a
// tree that records every live block at 16-byte granularity so that ownership of any
// pointer is answered with a fixed walk.
#pragma once

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/PointerTracker.h"
#include "Runtime/foundation/threads/Mutex.h"

template <class LLAlloc> class VorlaDefaultAllocator : public BaseAllocator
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
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

private:
    struct Region
    {
        uint32_t upper;
        void* root;
    };

    void RegisterAllocation(size_t size);
    void UnregisterAllocation(size_t size);
    // Record or remove the block starting at ptr; recording fails when the pointer's
    // region cannot be tracked or a node cannot be had.
    bool AddToTree(const void* ptr);
    void RemoveFromTree(const void* ptr);
    bool TreeContains(const void* ptr) const;
    int FindRegion(uint32_t upper) const;
    // Logs (once per nesting) that a block lies outside the trackable regions.
    static void ReportUntrackedBlock();

    Region m_Regions[kRegionCount];
    mutable Mutex m_Mutex;
};

class LowLevelAllocator;
extern template class VorlaDefaultAllocator<LowLevelAllocator>;
