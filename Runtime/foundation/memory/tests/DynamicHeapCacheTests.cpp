// The locking dynamic heap's front cache of freed small blocks: which requests a cached
// block serves, how cached blocks count, when they go back to their pools, and many
// threads freeing into it at once.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/foundation/memory/DynamicHeapAllocator.h"
#include "Runtime/foundation/memory/LowLevelAllocator.h"

namespace {
typedef DynamicHeapAllocator<LowLevelAllocator> DynamicHeap;

constexpr size_t kCachePool = 0x10000;
constexpr size_t kGranule = DynamicHeap::kCacheGranule;

// The class a freed block waits in, or -1 when it is not cached.
int BlockClass(const DynamicHeap& heap, const void* ptr)
{
    const size_t c = heap.GetPtrSize(ptr) / kGranule - 1;
    if (c >= static_cast<size_t>(DynamicHeap::kCacheClasses) || reinterpret_cast<uintptr_t>(ptr) % kGranule != 0)
        return -1;
    return static_cast<int>(c);
}

// The class a request takes its block from, or -1 when it skips the cache.
int RequestClass(size_t size, size_t align)
{
    if (align > kGranule || (align & (align - 1)) != 0)
        return -1;
    const size_t c = (DynamicHeap::RoundRequestSize(size, align) - 1) / kGranule;
    return c < static_cast<size_t>(DynamicHeap::kCacheClasses) ? static_cast<int>(c) : -1;
}
} // namespace

// Every pair of a freed block and a later request: the block comes back exactly when the
// request's class is the block's, and then holds the whole request (written to its last
// byte, the pool's block headers stay sound).
TEST(DynamicHeapCache, ACachedBlockServesEveryRequestOfItsClassOnly)
{
    const size_t sizes[] = {1,  8,  16,  17,  24,  31,  32,  33,  40,  47,  48, 49,
                            64, 65, 100, 128, 129, 200, 240, 255, 256, 257, 300};
    const size_t aligns[] = {1, 8, 16, 32, 3};
    int reused = 0;
    for (size_t freedSize : sizes) {
        for (size_t freedAlign : aligns) {
            for (size_t size : sizes) {
                for (size_t align : aligns) {
                    // A fresh heap for each pair, with a block that keeps its pool.
                    DynamicHeap heap(kCachePool, 0, true, "TEST_HEAP");
                    void* keeper = heap.Allocate(64, 16);
                    void* freed = heap.Allocate(freedSize, freedAlign);
                    ASSERT_NE(freed, nullptr);
                    const int blockClass = BlockClass(heap, freed);
                    heap.Deallocate(freed);
                    ASSERT_EQ(heap.GetCachedBlockCount(), blockClass >= 0 ? 1 : 0) << freedSize << "/" << freedAlign;
                    auto* ptr = static_cast<unsigned char*>(heap.Allocate(size, align));
                    ASSERT_NE(ptr, nullptr);
                    // A block the cache kept is nobody else's; one that went back to its pool
                    // may be split anew for anything.
                    const bool expected = blockClass >= 0 && blockClass == RequestClass(size, align);
                    if (blockClass >= 0) {
                        ASSERT_EQ(ptr == freed, expected)
                            << freedSize << "/" << freedAlign << " then " << size << "/" << align;
                    }
                    reused += expected ? 1 : 0;
                    EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % align, 0u);
                    ASSERT_GE(heap.GetPtrSize(ptr), size);
                    std::memset(ptr, 0x5A, size);
                    ASSERT_TRUE(heap.CheckIntegrity()) << freedSize << " then " << size;
                    heap.Deallocate(ptr);
                    heap.Deallocate(keeper);
                    ASSERT_EQ(heap.GetPoolCount(), 0);
                    ASSERT_EQ(heap.GetCachedBlockCount(), 0);
                }
            }
        }
    }
    EXPECT_GT(reused, 200);
}

// Cached blocks are free to the heap's figures and stay inside the heap; handing them out
// again restores the figures exactly. When only cached blocks are left the pool goes back
// to the system, and a heap that would take a new pool first returns the cache's blocks
// to their pools (here they merge into room for a larger request).
TEST(DynamicHeapCache, CachedBlocksCountAsFreeAndLeaveWithTheirPool)
{
    DynamicHeap heap(kCachePool, 0, true, "TEST_HEAP");
    const size_t kSize = 200;
    const int depth = DynamicHeap::kCacheDepth;
    // Fill the first pool; the block that opened a second one is freed again (and its
    // emptied pool with it).
    std::vector<void*> blocks;
    while (heap.GetPoolCount() < 2)
        blocks.push_back(heap.Allocate(kSize, 16));
    heap.Deallocate(blocks.back());
    blocks.pop_back();
    ASSERT_EQ(heap.GetPoolCount(), 1);
    ASSERT_GT(static_cast<int>(blocks.size()), 2 * depth);
    const size_t allocated = heap.GetAllocatedMemorySize();
    const size_t peak = heap.GetPeakAllocatedMemorySize();
    const size_t reserved = heap.GetReservedMemorySize();
    const int count = heap.GetNumberOfAllocations();
    const size_t blockSize = heap.GetPtrSize(blocks[0]);

    // One class's depth of neighbouring blocks freed: all cached, and free in the figures.
    std::vector<void*> cached(blocks.begin() + depth, blocks.begin() + 2 * depth);
    std::sort(cached.begin(), cached.end());
    for (void* ptr : cached)
        heap.Deallocate(ptr);
    EXPECT_EQ(heap.GetCachedBlockCount(), depth);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), allocated - depth * blockSize);
    EXPECT_EQ(heap.GetNumberOfAllocations(), count - depth);
    EXPECT_EQ(heap.GetReservedMemorySize(), reserved);
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), peak);
    for (void* ptr : cached) {
        EXPECT_TRUE(heap.Contains(ptr));
        EXPECT_EQ(heap.GetPtrSize(ptr), blockSize);
    }
    EXPECT_TRUE(heap.CheckIntegrity());

    // Taken again, by requests across the class: the same blocks, and the figures are
    // back as they were.
    std::vector<void*> again;
    for (int i = 0; i < depth; ++i)
        again.push_back(heap.Allocate(kSize - 7 + static_cast<size_t>(i % 16), i % 2 != 0 ? 1 : 8));
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, cached);
    EXPECT_EQ(heap.GetCachedBlockCount(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), allocated);
    EXPECT_EQ(heap.GetNumberOfAllocations(), count);
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), peak);

    // Freed again, they cannot serve a request of 4 KiB one by one; back in the pool they
    // merge into room for it, so no second pool is taken.
    for (void* ptr : cached)
        heap.Deallocate(ptr);
    ASSERT_EQ(heap.GetCachedBlockCount(), depth);
    void* large = heap.Allocate(4096, 16);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    EXPECT_EQ(heap.GetCachedBlockCount(), 0);
    EXPECT_GE(reinterpret_cast<char*>(large), static_cast<char*>(blocks[depth]));
    EXPECT_LT(reinterpret_cast<char*>(large), static_cast<char*>(blocks[2 * depth - 1]));
    EXPECT_EQ(heap.GetNumberOfAllocations(), count - depth + 1);
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(large);

    // Everything freed but the cache's last blocks: the pool goes, and with it the cache's
    // hold on it; the freed blocks are no longer the heap's.
    std::vector<void*> rest(blocks.begin(), blocks.begin() + depth);
    rest.insert(rest.end(), blocks.begin() + 2 * depth, blocks.end());
    for (void* ptr : rest)
        heap.Deallocate(ptr);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetCachedBlockCount(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_FALSE(heap.Contains(rest.back()));
    EXPECT_FALSE(heap.TryDeallocate(rest.back()));
    EXPECT_TRUE(heap.CheckIntegrity());
}

// With a split size, a class is cached only when all its requests use one pool list: the
// class that straddles the split is not, so no block crosses from one list to the other.
TEST(DynamicHeapCache, AClassStraddlingTheSplitSizeIsNotCached)
{
    const size_t kSplit = 100;
    struct Case
    {
        size_t size;
        bool cached;
    } cases[] = {{64, true}, {80, true}, {90, true}, {100, false}, {110, false}, {120, true}, {250, true}};
    DynamicHeap heap(kCachePool, kSplit, true, "TEST_HEAP");
    std::vector<void*> kept = {heap.Allocate(16, 16), heap.Allocate(300, 16)}; // one in each list
    ASSERT_EQ(heap.GetPoolCount(), 2);
    for (const Case& c : cases) {
        void* ptr = heap.Allocate(c.size, 16);
        heap.Deallocate(ptr);
        EXPECT_EQ(heap.GetCachedBlockCount(), c.cached ? 1 : 0) << c.size;
        // Kept, so that the next case starts with an empty cache.
        kept.push_back(heap.Allocate(c.size, 16));
        if (c.cached) {
            EXPECT_EQ(kept.back(), ptr) << c.size;
        }
        EXPECT_EQ(heap.GetCachedBlockCount(), 0) << c.size;
    }
    EXPECT_EQ(heap.GetPoolCount(), 2);
    EXPECT_TRUE(heap.CheckIntegrity());
    for (void* ptr : kept)
        heap.Deallocate(ptr);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetCachedBlockCount(), 0);
}

// A heap torn down with blocks in its cache and blocks still handed out in several pools
// gives all of its pools back to the system heap.
TEST(DynamicHeapCache, TeardownWithCachedBlocksReturnsEveryPool)
{
    const auto systemBytes = [] {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<long long>(info.uordblks + info.hblkhd);
    };
    std::vector<void*> blocks;
    blocks.reserve(4000); // more than three pools hold, so it never grows below
    const long long before = systemBytes();
    {
        DynamicHeap heap(kCachePool, 0, true, "TEST_HEAP");
        std::mt19937 random(5);
        while (heap.GetPoolCount() < 3)
            blocks.push_back(heap.Allocate(1 + random() % 256, 16));
        for (size_t i = 0; i < blocks.size(); ++i)
            if (i % 4 != 0 && i + 1 != blocks.size()) // the last one keeps the third pool
                heap.Deallocate(blocks[i]);
        EXPECT_GT(heap.GetCachedBlockCount(), DynamicHeap::kCacheDepth);
        EXPECT_EQ(heap.GetPoolCount(), 3);
        EXPECT_TRUE(heap.CheckIntegrity());
    }
    // What the heap took is back (the address sanitizer reports no figures; its leak
    // check covers the same).
    EXPECT_LT(systemBytes() - before, static_cast<long long>(kCachePool / 4));
}

// Threads allocate small blocks of every class, fill them whole, and free them, half of
// them on another thread (handed over through a shared list), while one thread checks the
// heap now and then: no block is ever handed to two holders (a block's fill is intact
// when it is freed), and everything, cache included, is gone at the end.
TEST(DynamicHeapCache, ThreadsFreeingIntoTheCacheAtOnce)
{
    DynamicHeap heap(kCachePool, 0, true, "TEST_HEAP");
    struct Block
    {
        unsigned char* ptr;
        size_t size;
        unsigned char fill;
    };
    std::mutex handedLock;
    std::vector<Block> handed;
    std::atomic<int> faults{0};
    const auto intact = [](const Block& block) {
        for (size_t i = 0; i < block.size; ++i)
            if (block.ptr[i] != block.fill)
                return false;
        return true;
    };
    auto work = [&](unsigned seed) {
        std::mt19937 random(seed);
        std::vector<Block> live;
        for (int i = 0; i < 6000; ++i) {
            const unsigned choice = random() % 8;
            if (choice < 4 && live.size() < 64) {
                const size_t size = 1 + random() % (DynamicHeap::kCacheClasses * kGranule);
                auto* ptr = static_cast<unsigned char*>(heap.Allocate(size, random() % 2 != 0 ? 16 : 8));
                const auto fill = static_cast<unsigned char>(random());
                std::memset(ptr, fill, size);
                live.push_back({ptr, size, fill});
            } else if (choice < 6 && !live.empty()) {
                const size_t index = random() % live.size();
                if (!intact(live[index]))
                    faults++;
                heap.Deallocate(live[index].ptr);
                live[index] = live.back();
                live.pop_back();
            } else if (choice == 6 && !live.empty()) {
                std::lock_guard<std::mutex> lock(handedLock);
                handed.push_back(live.back());
                live.pop_back();
            } else {
                Block block{};
                {
                    std::lock_guard<std::mutex> lock(handedLock);
                    if (handed.empty())
                        continue;
                    block = handed.back();
                    handed.pop_back();
                }
                if (!intact(block))
                    faults++;
                heap.Deallocate(block.ptr);
            }
            if (seed == 1 && i % 1000 == 0 && !heap.CheckIntegrity())
                faults++;
        }
        for (const Block& block : live) {
            if (!intact(block))
                faults++;
            heap.Deallocate(block.ptr);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(work, t + 1);
    for (std::thread& thread : threads)
        thread.join();
    for (const Block& block : handed) {
        EXPECT_TRUE(intact(block));
        heap.Deallocate(block.ptr);
    }
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetCachedBlockCount(), 0);
    EXPECT_EQ(heap.GetPoolCount(), 0);
}
