// A heap of TLSF pools taken from the system heap, with requests too large for a pool
// served as individual system blocks. The fallback heap "ALLOC_FALLBACK" is one.
#pragma once

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/threads/Mutex.h"

template <class LLAlloc> class DynamicHeapAllocator final : public BaseAllocator
{
public:
    // Requests whose rounded size is below splitSize use the small-pool list, the
    // others the large-pool list. Without locking nothing takes the mutex.
    DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    bool CheckIntegrity() override;

    // The size a request is rounded to before it reaches a pool (0 on overflow).
    static size_t RoundRequestSize(size_t size, size_t align);

    int GetPoolCount() const;
    int GetLargeAllocationCount() const;

private:
    struct PoolElement
    {
        PoolElement* prev;
        PoolElement* next;
        void* tlsf;
        char* memory;
        uint32_t size;
        uint32_t allocationCount;
    };
    struct LargeAllocation
    {
        LargeAllocation* next;
        void* block;
        void* user;
        size_t blockSize;
        size_t size;
    };
    struct PoolList
    {
        PoolElement* prev;
        PoolElement* next;
    };

    PoolElement* Sentinel(PoolList& list) { return reinterpret_cast<PoolElement*>(&list); }
    const PoolElement* Sentinel(const PoolList& list) const { return reinterpret_cast<const PoolElement*>(&list); }
    // The heap's own code never takes its lock twice (reallocation uses the unlocked
    // steps below), so the lock is taken without the bookkeeping of nested takes.
    void Lock() const
    {
        if (__builtin_expect(m_UseLocking, 1))
            m_Mutex.LockUnnested();
    }
    void Unlock() const
    {
        if (__builtin_expect(m_UseLocking, 1))
            m_Mutex.UnlockUnnested();
    }
    // Allocation and freeing with the lock held.
    __attribute__((always_inline)) inline void* AllocateLocked(size_t size, size_t rounded, size_t align);
    __attribute__((always_inline)) inline bool DeallocateLocked(void* ptr);
    // Forced inline into the allocation and freeing paths.
    __attribute__((always_inline)) inline void* AllocateFromPool(PoolElement* pool, size_t size, size_t align);
    // Older pools, a new pool, then a large allocation.
    void* AllocateElsewhere(PoolList& list, size_t size, size_t rounded, size_t align);
    PoolElement* CreatePool(PoolList& list, size_t size);
    void* AllocateLarge(size_t size, size_t align);
    __attribute__((always_inline)) inline PoolElement* FindPool(const void* ptr) const;
    PoolElement* FindOtherPool(const char* ptr) const;
    LargeAllocation* FindLarge(const void* ptr) const;
    bool ContainsLocked(const void* ptr) const;
    void DestroyPools(PoolList& list);

    PoolList m_SmallPools;
    PoolList m_LargePools;
    mutable Mutex m_Mutex;
    bool m_UseLocking;
    size_t m_SplitSize;
    size_t m_PoolSize;
    LargeAllocation* m_LargeAllocations;
};

class LowLevelAllocator;
extern template class DynamicHeapAllocator<LowLevelAllocator>;
