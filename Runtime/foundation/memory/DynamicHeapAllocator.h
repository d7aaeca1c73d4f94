// A heap of TLSF pools taken from the system heap, with requests too large for a pool
// served as individual system blocks. The fallback heap "ALLOC_FALLBACK" is one.
//
// Small blocks freed recently wait in a front cache by size class and are handed out
// again before the pools are searched: a free followed by an allocation of the same
// class costs neither the TLSF search nor the coalescing. A cached block is a used block
// to its pool and a free one to the heap's counters; it stays inside its pool (so the
// heap still contains it) and goes back to the pool when the pool empties or the heap
// would otherwise take a new pool.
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
    // Blocks waiting in the front cache.
    int GetCachedBlockCount() const;

    // The front cache's classes: class c holds blocks of kCacheGranule * (c + 1) bytes up
    // to the next granule, and serves requests rounded to at most kCacheGranule * (c + 1)
    // bytes with an alignment that divides kCacheGranule. The classes cover the blocks
    // below 256 bytes, each holds up to kCacheDepth: the cache keeps under 80 KiB.
    static constexpr size_t kCacheGranule = 16;
    static constexpr int kCacheClasses = 16;
    static constexpr int kCacheDepth = 32;

private:
    struct PoolElement
    {
        PoolElement* prev;
        PoolElement* next;
        void* tlsf;
        char* memory;
        uint32_t size;
        // Blocks the pool's heap handed out, and of those the ones waiting in the front
        // cache (the pool is empty when only those are left).
        uint32_t allocationCount;
        uint32_t cachedCount;
        // 0 in the small-pool list, 1 in the large-pool list.
        uint32_t listIndex;
    };
    struct CachedBlock
    {
        void* ptr;
        PoolElement* pool;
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
    // Front cache steps, with the lock held.
    __attribute__((always_inline)) inline void* AllocateCached(size_t rounded, size_t align);
    __attribute__((always_inline)) inline bool CacheBlock(PoolElement* pool, void* ptr, size_t blockSize);
    // Every cached block back to its pool; the blocks of one pool only forgotten (the
    // pool is about to go).
    void FlushCache();
    void ForgetCached(PoolElement* pool);
    void ReleasePool(PoolElement* pool);
    bool CacheIsConsistent() const;

    PoolList m_SmallPools;
    PoolList m_LargePools;
    mutable Mutex m_Mutex;
    bool m_UseLocking;
    size_t m_SplitSize;
    size_t m_PoolSize;
    LargeAllocation* m_LargeAllocations;
    // Per pool list, the classes whose every request maps to that list (a class that
    // straddles the split size is not cached).
    uint32_t m_CacheMask[2];
    int m_CachedBlocks;
    uint8_t m_CacheCount[kCacheClasses];
    CachedBlock m_Cache[kCacheClasses][kCacheDepth];
};

class LowLevelAllocator;
extern template class DynamicHeapAllocator<LowLevelAllocator>;
