#include "Runtime/foundation/memory/DynamicHeapAllocator.h"

#include <cstdint>
#include <cstring>

#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/HeapBlockHeader.h"
#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/memory/Tlsf.h"
#include "Runtime/foundation/memory/TlsfInline.h"
#include "Runtime/foundation/threads/CurrentThread.h"

namespace {
constexpr int kLargeAllocationRetries = 4;

inline __attribute__((always_inline)) size_t AlignUp(size_t value, size_t align)
{
    // Alignments are nearly always powers of two: mask instead of dividing.
    if ((align & (align - 1)) == 0)
        return (value + align - 1) & ~(align - 1);
    return (value + align - 1) / align * align;
}

// The size a request is rounded to before it reaches a pool (0 on overflow): a multiple
// of the alignment, and above 32 bytes of the TLSF second-level granularity at its size.
inline __attribute__((always_inline)) size_t RoundRequest(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    if (size > SIZE_MAX - align)
        return 0;
    size_t rounded = AlignUp(size, align);
    if (rounded > 32) {
        size_t granule = size_t(1) << ((63 - __builtin_clzll(rounded)) - 5);
        if (rounded > SIZE_MAX - granule)
            return 0;
        rounded = (rounded + granule - 1) & ~(granule - 1);
    }
    return rounded;
}

// Takes the mutex for the queries that may run on other threads even when the heap
// was made without locking (at one level, as all the heap's code).
class QueryLock
{
public:
    QueryLock(Mutex& mutex, bool useLocking) : m_Mutex(mutex), m_Locked(useLocking || !CurrentThreadIsMainThread())
    {
        if (m_Locked)
            m_Mutex.LockUnnested();
    }
    ~QueryLock()
    {
        if (m_Locked)
            m_Mutex.UnlockUnnested();
    }

private:
    Mutex& m_Mutex;
    bool m_Locked;
};
} // namespace

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking,
                                                    const char* name)
    : BaseAllocator(name), m_UseLocking(useLocking), m_SplitSize(splitSize), m_PoolSize(poolSize),
      m_LargeAllocations(nullptr), m_CacheMask{0, 0}, m_CachedBlocks(0), m_CacheCount{}, m_Cache{}
{
    static_assert(kCacheClasses <= 32 && kCacheDepth < 256, "cache masks and counts");
    m_SmallPools.prev = m_SmallPools.next = Sentinel(m_SmallPools);
    m_LargePools.prev = m_LargePools.next = Sentinel(m_LargePools);
    // Class c serves rounded requests from kCacheGranule * c + 1 to kCacheGranule * (c + 1):
    // all of them below the split size use the small pools, all at or above it the large.
    for (int c = 0; c < kCacheClasses; ++c) {
        if (kCacheGranule * (c + 1) < splitSize)
            m_CacheMask[0] |= 1u << c;
        else if (kCacheGranule * c + 1 >= splitSize)
            m_CacheMask[1] |= 1u << c;
    }
}

template <class LLAlloc> DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    // Outstanding large allocations stay with their owners.
    Lock();
    DestroyPools(m_SmallPools);
    DestroyPools(m_LargePools);
    Unlock();
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::DestroyPools(PoolList& list)
{
    PoolElement* sentinel = Sentinel(list);
    PoolElement* pool = list.next;
    while (pool != sentinel) {
        PoolElement* next = pool->next;
        ForgetCached(pool);
        tlsf_destroy(pool->tlsf);
        LLAlloc::Free(pool->memory);
        LLAlloc::Free(pool);
        pool = next;
    }
    list.prev = list.next = sentinel;
}

template <class LLAlloc> size_t DynamicHeapAllocator<LLAlloc>::RoundRequestSize(size_t size, size_t align)
{
    return RoundRequest(size, align);
}

template <class LLAlloc>
inline __attribute__((always_inline)) void* DynamicHeapAllocator<LLAlloc>::AllocateFromPool(PoolElement* pool,
                                                                                            size_t size, size_t align)
{
    // The heap's steps inlined: this is every allocation's path.
    void* ptr = tlsfimpl::Memalign(pool->tlsf, align, size);
    if (ptr == nullptr)
        return nullptr;
    pool->allocationCount++;
    m_TotalAllocatedBytes += tlsf_block_size(ptr);
    UpdatePeak();
    return ptr;
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement* DynamicHeapAllocator<LLAlloc>::CreatePool(PoolList& list,
                                                                                               size_t size)
{
    size_t request = m_PoolSize;
    void* memory = nullptr;
    while (true) {
        memory = LLAlloc::Malloc(request);
        if (memory != nullptr)
            break;
        request /= 2;
        if (request <= 2 * size)
            return nullptr;
    }
    tlsf_t tlsf = request <= UINT32_MAX ? tlsf_create(memory, request) : nullptr;
    PoolElement* pool = tlsf != nullptr ? static_cast<PoolElement*>(LLAlloc::Malloc(sizeof(PoolElement))) : nullptr;
    if (pool == nullptr) {
        LLAlloc::Free(memory);
        return nullptr;
    }
    m_TotalReservedBytes += request;
    pool->tlsf = tlsf;
    pool->memory = static_cast<char*>(memory);
    pool->size = static_cast<uint32_t>(request);
    pool->allocationCount = 0;
    pool->cachedCount = 0;
    pool->listIndex = &list == &m_LargePools ? 1 : 0;
    PoolElement* sentinel = Sentinel(list);
    pool->prev = sentinel;
    pool->next = list.next;
    list.next->prev = pool;
    list.next = pool;
    return pool;
}

template <class LLAlloc> void* DynamicHeapAllocator<LLAlloc>::AllocateLarge(size_t size, size_t align)
{
    const size_t room = HeapBlockHeader::LengthRoomFor(align);
    size_t blockSize = HeapBlockHeader::SystemBlockSize(size, align) + room;
    void* block = LLAlloc::Malloc(blockSize);
    for (int probe = 1; block == nullptr && probe <= kLargeAllocationRetries; ++probe) {
        PrintfConsole("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation "
                      "%llu.\n",
                      probe, static_cast<unsigned long long>(size));
        ThreadSleep(probe * 0.05);
        block = LLAlloc::Malloc(blockSize);
    }
    if (block == nullptr) {
        PrintfConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                      static_cast<unsigned long long>(size));
        return nullptr;
    }
    LargeAllocation* record = static_cast<LargeAllocation*>(LLAlloc::Malloc(sizeof(LargeAllocation)));
    if (record == nullptr) {
        LLAlloc::Free(block);
        return nullptr;
    }
    size_t padding = HeapBlockHeader::PaddingFor(block, align);
    if (HeapBlockHeader::PaddingTooShort(padding) && room == 0) {
        // A system block with less than 4-byte alignment: taken again with room for the
        // padding's length.
        LLAlloc::Free(block);
        blockSize += HeapBlockHeader::kLengthRoom;
        block = LLAlloc::Malloc(blockSize);
        if (block == nullptr) {
            LLAlloc::Free(record);
            PrintfConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                          static_cast<unsigned long long>(size));
            return nullptr;
        }
        padding = HeapBlockHeader::PaddingFor(block, align);
    }
    void* user = HeapBlockHeader::Write(block, HeapBlockHeader::FitPadding(padding, align), size);
    record->next = m_LargeAllocations;
    record->block = block;
    record->user = user;
    record->blockSize = blockSize;
    record->size = size;
    m_LargeAllocations = record;
    m_TotalReservedBytes += size;
    m_TotalAllocatedBytes += size;
    m_BookKeepingMemoryUsage += blockSize - size;
    UpdatePeak();
    return user;
}

template <class LLAlloc> void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, size_t align)
{
    // The rounding needs no lock.
    size_t rounded = RoundRequest(size, align);
    if (rounded == 0 && size != 0) {
        ReportLogMessage("Size overflow in allocator.", 0, "", __LINE__, kLogModeError | kLogModeFatal, 0, 0, 0);
        return nullptr;
    }
    Lock();
    void* ptr = AllocateLocked(size, rounded, align);
    Unlock();
    return ptr;
}

template <class LLAlloc>
inline __attribute__((always_inline)) void* DynamicHeapAllocator<LLAlloc>::AllocateLocked(size_t size, size_t rounded,
                                                                                          size_t align)
{
    // The common cases: a cached block, else the front pool serves it.
    void* ptr = AllocateCached(rounded, align);
    if (ptr != nullptr)
        return ptr;
    PoolList& list = rounded < m_SplitSize ? m_SmallPools : m_LargePools;
    // The pools place blocks at power-of-two alignments only; a system block with its
    // header takes any other.
    const bool poolAlignment = (align & (align - 1)) == 0;
    if (poolAlignment && size < m_PoolSize && list.next != Sentinel(list))
        ptr = AllocateFromPool(list.next, rounded, align);
    if (ptr == nullptr)
        ptr = poolAlignment ? AllocateElsewhere(list, size, rounded, align) : AllocateLarge(size, align);
    if (ptr != nullptr)
        m_NumAllocations++;
    return ptr;
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateElsewhere(PoolList& list, size_t size, size_t rounded, size_t align)
{
    PoolElement* sentinel = Sentinel(list);
    void* ptr = nullptr;
    if (size < m_PoolSize / 4) {
        // Older pools, from the last; the one that serves moves to the front.
        for (PoolElement* pool = list.prev; pool != sentinel && ptr == nullptr; pool = pool->prev) {
            ptr = AllocateFromPool(pool, rounded, align);
            if (ptr != nullptr && pool != list.next) {
                pool->prev->next = pool->next;
                pool->next->prev = pool->prev;
                pool->prev = sentinel;
                pool->next = list.next;
                list.next->prev = pool;
                list.next = pool;
            }
        }
        if (ptr == nullptr && m_CachedBlocks != 0) {
            // Cached blocks, back in their pools and merged, may serve it before the heap
            // grows.
            FlushCache();
            for (PoolElement* pool = list.next; pool != sentinel && ptr == nullptr; pool = pool->next)
                ptr = AllocateFromPool(pool, rounded, align);
        }
        if (ptr == nullptr && 2 * size < m_PoolSize) {
            PoolElement* pool = CreatePool(list, size);
            if (pool != nullptr)
                ptr = AllocateFromPool(pool, rounded, align);
        }
    }
    if (ptr == nullptr)
        ptr = AllocateLarge(size, align);
    return ptr;
}

template <class LLAlloc>
inline __attribute__((always_inline)) typename DynamicHeapAllocator<LLAlloc>::PoolElement*
DynamicHeapAllocator<LLAlloc>::FindPool(const void* ptr) const
{
    // Most blocks come from the front pool of one of the lists: those are looked at
    // first, inline; the other pools after.
    const char* p = static_cast<const char*>(ptr);
    PoolElement* front = m_LargePools.next;
    if (front != Sentinel(m_LargePools) && p >= front->memory && p < front->memory + front->size)
        return front;
    front = m_SmallPools.next;
    if (front != Sentinel(m_SmallPools) && p >= front->memory && p < front->memory + front->size)
        return front;
    return FindOtherPool(p);
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement* DynamicHeapAllocator<LLAlloc>::FindOtherPool(const char* p) const
{
    const PoolList* lists[2] = {&m_SmallPools, &m_LargePools};
    for (const PoolList* list : lists) {
        for (PoolElement* pool = list->next; pool != Sentinel(*list); pool = pool->next) {
            if (p >= pool->memory && p < pool->memory + pool->size)
                return pool;
        }
    }
    return nullptr;
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::LargeAllocation* DynamicHeapAllocator<LLAlloc>::FindLarge(const void* ptr) const
{
    for (LargeAllocation* large = m_LargeAllocations; large != nullptr; large = large->next) {
        if (large->user == ptr)
            return large;
    }
    return nullptr;
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    // The block's header is fetched while the lock is taken (a prefetch never faults,
    // whoever owns the pointer).
    __builtin_prefetch(static_cast<char*>(ptr) - 16, 1);
    Lock();
    const bool found = DeallocateLocked(ptr);
    Unlock();
    return found;
}

template <class LLAlloc>
inline __attribute__((always_inline)) bool DynamicHeapAllocator<LLAlloc>::DeallocateLocked(void* ptr)
{
    if (PoolElement* pool = FindPool(ptr)) {
        const size_t blockSize = tlsf_block_size(ptr);
        m_TotalAllocatedBytes -= blockSize;
        m_NumAllocations--;
        // The pool's last block in use (any others are cached): the pool goes back to
        // the system.
        if (pool->allocationCount - pool->cachedCount == 1)
            ReleasePool(pool);
        else if (!CacheBlock(pool, ptr, blockSize)) {
            pool->allocationCount--;
            tlsfimpl::Free(pool->tlsf, ptr);
        }
        return true;
    }
    LargeAllocation** link = &m_LargeAllocations;
    while (*link != nullptr && (*link)->user != ptr)
        link = &(*link)->next;
    LargeAllocation* large = *link;
    if (large == nullptr)
        return false;
    m_TotalAllocatedBytes -= large->size;
    m_BookKeepingMemoryUsage -= large->blockSize - large->size;
    m_NumAllocations--;
    *link = large->next;
    m_TotalReservedBytes -= large->size;
    LLAlloc::Free(large->block);
    LLAlloc::Free(large);
    return true;
}

template <class LLAlloc>
inline __attribute__((always_inline)) void* DynamicHeapAllocator<LLAlloc>::AllocateCached(size_t rounded, size_t align)
{
    // A cached block is aligned to the granule; rounded 0 wraps past the classes.
    const size_t c = (rounded - 1) / kCacheGranule;
    if (c >= kCacheClasses || align > kCacheGranule || (align & (align - 1)) != 0 || m_CacheCount[c] == 0)
        return nullptr;
    const CachedBlock& cached = m_Cache[c][--m_CacheCount[c]];
    m_CachedBlocks--;
    cached.pool->cachedCount--;
    m_TotalAllocatedBytes += tlsf_block_size(cached.ptr);
    UpdatePeak();
    m_NumAllocations++;
    return cached.ptr;
}

template <class LLAlloc>
inline __attribute__((always_inline)) bool DynamicHeapAllocator<LLAlloc>::CacheBlock(PoolElement* pool, void* ptr,
                                                                                     size_t blockSize)
{
    // The class whose every request the block holds; blocks below a granule (none: the
    // smallest block is larger) would wrap past the classes.
    const size_t c = blockSize / kCacheGranule - 1;
    if (c >= kCacheClasses || ((m_CacheMask[pool->listIndex] >> c) & 1) == 0 ||
        (reinterpret_cast<uintptr_t>(ptr) & (kCacheGranule - 1)) != 0 || m_CacheCount[c] == kCacheDepth)
        return false;
    m_Cache[c][m_CacheCount[c]++] = {ptr, pool};
    m_CachedBlocks++;
    pool->cachedCount++;
    return true;
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::FlushCache()
{
    for (int c = 0; c < kCacheClasses; ++c) {
        for (int i = 0; i < m_CacheCount[c]; ++i) {
            const CachedBlock& cached = m_Cache[c][i];
            cached.pool->cachedCount--;
            cached.pool->allocationCount--;
            tlsfimpl::Free(cached.pool->tlsf, cached.ptr);
        }
        m_CacheCount[c] = 0;
    }
    m_CachedBlocks = 0;
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::ForgetCached(PoolElement* pool)
{
    for (int c = 0; c < kCacheClasses && pool->cachedCount != 0; ++c) {
        int kept = 0;
        for (int i = 0; i < m_CacheCount[c]; ++i) {
            if (m_Cache[c][i].pool != pool)
                m_Cache[c][kept++] = m_Cache[c][i];
        }
        m_CachedBlocks -= m_CacheCount[c] - kept;
        pool->cachedCount -= m_CacheCount[c] - kept;
        m_CacheCount[c] = static_cast<uint8_t>(kept);
    }
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::ReleasePool(PoolElement* pool)
{
    ForgetCached(pool);
    pool->prev->next = pool->next;
    pool->next->prev = pool->prev;
    tlsf_destroy(pool->tlsf);
    LLAlloc::Free(pool->memory);
    m_TotalReservedBytes -= pool->size;
    LLAlloc::Free(pool);
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

template <class LLAlloc> void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (size == 0) {
        Deallocate(ptr);
        return nullptr;
    }
    if (align == 0)
        align = 1;
    Lock();
    size_t oldSize;
    if (PoolElement* pool = FindPool(ptr)) {
        oldSize = tlsf_block_size(ptr);
        void* resized = size <= SIZE_MAX - align && (align & (align - 1)) == 0
                            ? tlsf_realloc(pool->tlsf, ptr, align, AlignUp(size, align))
                            : nullptr;
        if (resized != nullptr) {
            m_TotalAllocatedBytes += tlsf_block_size(resized);
            m_TotalAllocatedBytes -= oldSize;
            UpdatePeak();
            Unlock();
            return resized;
        }
    } else if (FindLarge(ptr) != nullptr) {
        oldSize = HeapBlockHeader::GetSize(ptr);
    } else {
        // Not ours: its size is unknown, so it cannot be moved.
        Unlock();
        return nullptr;
    }
    // A new block, as Allocate would give, then the old one freed.
    const size_t rounded = RoundRequest(size, align);
    void* moved = nullptr;
    if (rounded == 0)
        ReportLogMessage("Size overflow in allocator.", 0, "", __LINE__, kLogModeError | kLogModeFatal, 0, 0, 0);
    else
        moved = AllocateLocked(size, rounded, align);
    if (moved != nullptr) {
        std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
        DeallocateLocked(ptr);
    }
    Unlock();
    return moved;
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::ContainsLocked(const void* ptr) const
{
    return FindPool(ptr) != nullptr || FindLarge(ptr) != nullptr;
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::Contains(const void* ptr) const
{
    QueryLock lock(m_Mutex, m_UseLocking);
    return ContainsLocked(ptr);
}

template <class LLAlloc> size_t DynamicHeapAllocator<LLAlloc>::GetPtrSize(const void* ptr) const
{
    QueryLock lock(m_Mutex, m_UseLocking);
    if (FindPool(ptr) != nullptr)
        return tlsf_block_size(ptr);
    return HeapBlockHeader::GetSize(ptr);
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::CheckIntegrity()
{
    Lock();
    bool sound = CacheIsConsistent();
    const PoolList* lists[2] = {&m_SmallPools, &m_LargePools};
    for (const PoolList* list : lists) {
        for (PoolElement* pool = list->next; pool != Sentinel(*list); pool = pool->next) {
            sound = tlsf_check(pool->tlsf) == 0 && sound;
            tlsf_walk_pool(
                pool->tlsf, [](void*, size_t, int, void*) {}, nullptr);
        }
    }
    Unlock();
    return sound;
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::CacheIsConsistent() const
{
    // Every cached block lies in the pool it names, is used to that pool, aligned, of its
    // class and cached once; each pool counts its cached blocks and has a live one more.
    int total = 0;
    for (int c = 0; c < kCacheClasses; ++c) {
        for (int i = 0; i < m_CacheCount[c]; ++i) {
            const CachedBlock& cached = m_Cache[c][i];
            if (FindPool(cached.ptr) != cached.pool || tlsfimpl::IsFree(tlsfimpl::BlockFromPtr(cached.ptr)) ||
                (reinterpret_cast<uintptr_t>(cached.ptr) & (kCacheGranule - 1)) != 0 ||
                tlsf_block_size(cached.ptr) / kCacheGranule - 1 != static_cast<size_t>(c))
                return false;
            for (int j = 0; j < i; ++j)
                if (m_Cache[c][j].ptr == cached.ptr)
                    return false;
        }
        total += m_CacheCount[c];
    }
    const PoolList* lists[2] = {&m_SmallPools, &m_LargePools};
    for (const PoolList* list : lists) {
        for (const PoolElement* pool = list->next; pool != Sentinel(*list); pool = pool->next) {
            uint32_t cached = 0;
            for (int c = 0; c < kCacheClasses; ++c)
                for (int i = 0; i < m_CacheCount[c]; ++i)
                    cached += m_Cache[c][i].pool == pool ? 1 : 0;
            if (cached != pool->cachedCount || (cached != 0 && cached >= pool->allocationCount))
                return false;
        }
    }
    return total == m_CachedBlocks;
}

template <class LLAlloc> int DynamicHeapAllocator<LLAlloc>::GetCachedBlockCount() const
{
    QueryLock lock(m_Mutex, m_UseLocking);
    return m_CachedBlocks;
}

template <class LLAlloc> int DynamicHeapAllocator<LLAlloc>::GetPoolCount() const
{
    QueryLock lock(m_Mutex, m_UseLocking);
    int count = 0;
    const PoolList* lists[2] = {&m_SmallPools, &m_LargePools};
    for (const PoolList* list : lists)
        for (PoolElement* pool = list->next; pool != Sentinel(*list); pool = pool->next)
            ++count;
    return count;
}

template <class LLAlloc> int DynamicHeapAllocator<LLAlloc>::GetLargeAllocationCount() const
{
    QueryLock lock(m_Mutex, m_UseLocking);
    int count = 0;
    for (LargeAllocation* large = m_LargeAllocations; large != nullptr; large = large->next)
        ++count;
    return count;
}

template class DynamicHeapAllocator<LowLevelAllocator>;
