#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/foundation/memory/DynamicHeapAllocator.h"
#include "Runtime/foundation/memory/IphoneNewLabelAllocator.h"
#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/memory/VorlaDefaultAllocatorImpl.h"
#include "Runtime/testing/LogCapture.h"

namespace {
typedef DynamicHeapAllocator<LowLevelAllocator> DynamicHeap;
typedef VorlaDefaultAllocator<LowLevelAllocator> DefaultAllocator;

constexpr size_t kPool = 0x10000;
} // namespace

TEST(DynamicHeapAllocator, RequestRoundingFollowsTheSecondLevelGranularity)
{
    struct Case
    {
        size_t size;
        size_t align;
        size_t rounded;
    } cases[] = {{1, 16, 16}, {48, 16, 48}, {33, 16, 48}, {1000, 16, 1008}, {1030, 16, 1056}, {100, 64, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(DynamicHeap::RoundRequestSize(c.size, c.align), c.rounded) << c.size;
    EXPECT_EQ(DynamicHeap::RoundRequestSize(SIZE_MAX - 8, 16), 0u);
    EXPECT_EQ(DynamicHeap::RoundRequestSize(SIZE_MAX - 100, 16), 0u);
}

TEST(DynamicHeapAllocator, AnEmptiedPoolGoesBackToTheSystem)
{
    DynamicHeap heap(kPool, 0, true, "TEST_HEAP");
    void* a = heap.Allocate(100, 16);
    void* b = heap.Allocate(200, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    EXPECT_EQ(heap.GetReservedMemorySize(), kPool);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 2);
    EXPECT_TRUE(heap.Contains(a));
    EXPECT_TRUE(heap.Contains(static_cast<char*>(b) + 50));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    EXPECT_GE(heap.GetPtrSize(a), 100u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), heap.GetPtrSize(a) + heap.GetPtrSize(b));

    heap.Deallocate(a);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    heap.Deallocate(b);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_FALSE(heap.Contains(a));
    EXPECT_FALSE(heap.TryDeallocate(a));
}

TEST(DynamicHeapAllocator, PoolSizeAndQuarterRulesChooseThePath)
{
    DynamicHeap heap(kPool, 0, true, "TEST_HEAP");
    // A request of the pool size or more is a large allocation straight away.
    void* large = heap.Allocate(kPool, 16);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 1);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetPtrSize(large), kPool);
    EXPECT_TRUE(heap.Contains(large));
    EXPECT_FALSE(heap.Contains(static_cast<char*>(large) + 16));

    // Fill the first pool, then the second one.
    const size_t chunk = 14 * 1024;
    std::vector<void*> older, newer;
    while (heap.GetPoolCount() < 2)
        older.push_back(heap.Allocate(chunk, 16));
    newer.push_back(older.back());
    older.pop_back();
    while (heap.GetPoolCount() == 2)
        newer.push_back(heap.Allocate(chunk, 16));
    // The last request made a third pool; drop it again so two full pools remain.
    heap.Deallocate(newer.back());
    newer.pop_back();
    ASSERT_EQ(heap.GetPoolCount(), 2);
    ASSERT_GE(older.size(), 3u);
    heap.Deallocate(older[0]); // room in the older pool only
    heap.Deallocate(older[1]);

    // At least a quarter of the pool: only the front pool is tried, then a large block.
    void* quarter = heap.Allocate(kPool / 4, 16);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 2);
    EXPECT_EQ(heap.GetPoolCount(), 2);

    // Below a quarter: the older pool is searched and serves it.
    void* smaller = heap.Allocate(chunk, 16);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 2);
    EXPECT_EQ(heap.GetPoolCount(), 2);

    for (void* ptr : {large, quarter, smaller})
        heap.Deallocate(ptr);
    for (size_t i = 2; i < older.size(); ++i)
        heap.Deallocate(older[i]);
    for (void* ptr : newer)
        heap.Deallocate(ptr);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}

// Large blocks with alignments that are not multiples of 4 meet every padding, 1-3 bytes
// included, which cannot hold its length: the header and the length stay inside the
// system block (writing before it corrupts the system heap's own record of the block).
TEST(DynamicHeapAllocator, LargeBlocksWithOddAlignmentsKeepTheirHeaderInside)
{
    DynamicHeap heap(kPool, 0, true, "TEST_HEAP");
    std::vector<void*> blocks;
    for (size_t align : {3u, 5u, 6u, 7u, 12u}) {
        for (int i = 0; i < 8; ++i) {
            const size_t size = kPool + 4 * static_cast<size_t>(i);
            auto* user = static_cast<unsigned char*>(heap.Allocate(size, align));
            ASSERT_NE(user, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(user) % align, 0u) << align;
            EXPECT_EQ(heap.GetPtrSize(user), size);
            std::memset(user, 0x3C, size);
            blocks.push_back(user);
        }
    }
    EXPECT_EQ(heap.GetLargeAllocationCount(), static_cast<int>(blocks.size()));
    for (void* user : blocks)
        heap.Deallocate(user);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

// Small requests with alignments that are not powers of two (the pools place blocks at
// powers of two only) come back aligned, also when they are resized.
TEST(DynamicHeapAllocator, SmallBlocksWithOddAlignmentsAreAligned)
{
    DynamicHeap heap(kPool, 0, true, "TEST_HEAP");
    std::vector<void*> blocks;
    for (size_t align : {3u, 5u, 6u, 12u, 24u}) {
        for (size_t size : {1u, 40u, 300u}) {
            auto* ptr = static_cast<unsigned char*>(heap.Allocate(size, align));
            ASSERT_NE(ptr, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % align, 0u) << size << "/" << align;
            std::memset(ptr, 0x3C, size);
            ptr = static_cast<unsigned char*>(heap.Reallocate(ptr, size + 100, align));
            ASSERT_NE(ptr, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % align, 0u) << size << "/" << align;
            EXPECT_EQ(ptr[size - 1], 0x3C);
            blocks.push_back(ptr);
        }
    }
    EXPECT_TRUE(heap.CheckIntegrity());
    for (void* ptr : blocks)
        heap.Deallocate(ptr);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}

TEST(DynamicHeapAllocator, ReallocatePreservesContentsAcrossPoolsAndLargeBlocks)
{
    DynamicHeap heap(kPool, 0, true, "TEST_HEAP");
    auto* ptr = static_cast<unsigned char*>(heap.Allocate(64, 16));
    for (int i = 0; i < 64; ++i)
        ptr[i] = static_cast<unsigned char>(i);
    // Pool to pool, pool to large, large to pool.
    for (size_t size : {size_t(2000), kPool * 2, size_t(128)}) {
        ptr = static_cast<unsigned char*>(heap.Reallocate(ptr, size, 16));
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % 16, 0u);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(ptr[i], i) << size;
        EXPECT_TRUE(heap.Contains(ptr));
    }
    EXPECT_EQ(heap.Reallocate(ptr, 0, 16), nullptr);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0);
    EXPECT_TRUE(heap.CheckIntegrity());
}

TEST(DynamicHeapAllocator, ConcurrentThreadsKeepTheHeapConsistent)
{
    DynamicHeap heap(kPool, 0, true, "TEST_HEAP");
    auto work = [&heap](unsigned seed) {
        std::mt19937 random(seed);
        std::vector<std::pair<unsigned char*, unsigned char>> live;
        for (int i = 0; i < 3000; ++i) {
            if (live.size() < 50 && random() % 3 != 0) {
                size_t size = 1 + random() % (random() % 16 == 0 ? 40000 : 300);
                auto* ptr = static_cast<unsigned char*>(heap.Allocate(size, 16));
                unsigned char fill = static_cast<unsigned char>(seed);
                ptr[0] = fill;
                ptr[size - 1] = fill;
                live.push_back({ptr, fill});
            } else if (!live.empty()) {
                size_t index = random() % live.size();
                EXPECT_EQ(live[index].first[0], live[index].second);
                heap.Deallocate(live[index].first);
                live.erase(live.begin() + static_cast<ptrdiff_t>(index));
            }
        }
        for (auto& entry : live)
            heap.Deallocate(entry.first);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(work, t + 1);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0);
}

TEST(VorlaDefaultAllocator, HeaderAndPaddingBytes)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    auto* ptr = static_cast<unsigned char*>(allocator.Allocate(100, 16));
    ASSERT_NE(ptr, nullptr);
    // The system heap hands out 16-byte-aligned blocks: 8 bytes of padding.
    const unsigned char kPadding[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(std::memcmp(ptr - 16, kPadding, 4), 0);
    uint32_t padding;
    std::memcpy(&padding, ptr - 12, 4);
    EXPECT_EQ(padding, 8u);
    uint64_t header;
    std::memcpy(&header, ptr - 8, 8);
    EXPECT_EQ(header, (uint64_t(100) << 1) | 1);
    EXPECT_EQ(allocator.GetPtrSize(ptr), 100u);
    allocator.Deallocate(ptr);
}

TEST(VorlaDefaultAllocator, ContainsAnswersForTheFirstGranuleOfLiveBlocks)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    auto* ptr = static_cast<char*>(allocator.Allocate(64, 16));
    EXPECT_TRUE(allocator.Contains(ptr));
    EXPECT_TRUE(allocator.Contains(ptr + 15));
    EXPECT_FALSE(allocator.Contains(ptr + 16));
    EXPECT_FALSE(allocator.Contains(ptr - 1));
    // One allocation counts its region's root and its slot's map (a count's cache line
    // and a bit per 16 bytes of 32 MiB) beside its own accounting.
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 23u + 1032u + 64u + 262144u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 64u + 23u);
    allocator.Deallocate(ptr);
    EXPECT_FALSE(allocator.Contains(ptr));
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
}

TEST(VorlaDefaultAllocator, ManyBlocksAreTrackedAndReleased)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    std::mt19937 random(7);
    std::vector<std::pair<char*, size_t>> blocks;
    const size_t alignments[] = {16, 32, 64, 4096};
    for (int i = 0; i < 2000; ++i) {
        size_t size = 1 + random() % 5000;
        size_t align = alignments[random() % 4];
        auto* ptr = static_cast<char*>(allocator.Allocate(size, align));
        ASSERT_NE(ptr, nullptr);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(ptr) % align, 0u);
        std::memset(ptr, static_cast<int>(i & 0xFF), size);
        blocks.push_back({ptr, size});
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 2000);
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (size_t i = 0; i < blocks.size(); ++i) {
        ASSERT_TRUE(allocator.Contains(blocks[i].first));
        ASSERT_EQ(allocator.GetPtrSize(blocks[i].first), blocks[i].second);
        if (i % 2 == 0) {
            // Grow with a new alignment: contents move with the header.
            char first = blocks[i].first[0];
            auto* moved = static_cast<char*>(allocator.Reallocate(blocks[i].first, blocks[i].second + 3000, 64));
            ASSERT_NE(moved, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(moved) % 64, 0u);
            ASSERT_EQ(moved[0], first);
            ASSERT_EQ(moved[blocks[i].second - 1], first);
            blocks[i].first = moved;
        }
        allocator.Deallocate(blocks[i].first);
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
}

// Threads allocate, resize, ask and free at once without one lock: every block stays
// owned while live, and the counters and the tracking come back to zero.
TEST(VorlaDefaultAllocator, ConcurrentThreadsKeepTrackingAndCountersExact)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 random(t);
            std::vector<char*> live;
            for (int i = 0; i < 4000; ++i) {
                if (live.size() < 64 && random() % 3 != 0) {
                    auto* ptr = static_cast<char*>(allocator.Allocate(16 + random() % 2000, 16));
                    if (ptr == nullptr) {
                        faults++;
                        continue;
                    }
                    if (random() % 4 == 0)
                        ptr = static_cast<char*>(allocator.Reallocate(ptr, 16 + random() % 4000, 32));
                    live.push_back(ptr);
                } else if (!live.empty()) {
                    size_t index = random() % live.size();
                    if (!allocator.Contains(live[index]))
                        faults++;
                    allocator.Deallocate(live[index]);
                    live[index] = live.back();
                    live.pop_back();
                }
            }
            for (char* ptr : live)
                allocator.Deallocate(ptr);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
    EXPECT_GT(allocator.GetPeakAllocatedMemorySize(), 0u);
}

// The peak stays exact while threads allocate and free, each on its own part of the
// heap, others free their blocks, and a reader asks for the counters and ownership: the
// bytes a thread freed are reused by another without raising the peak, and a new peak is
// the live bytes exactly.
TEST(VorlaDefaultAllocator, PeakStaysExactAcrossThreadsWithAReaderAndCrossThreadFrees)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    auto allocateBytes = [&allocator](std::vector<void*>& blocks, int count, size_t size) {
        for (int i = 0; i < count; ++i)
            blocks.push_back(allocator.Allocate(size, 16));
    };
    auto freeAll = [&allocator](std::vector<void*>& blocks) {
        for (void* ptr : blocks)
            allocator.Deallocate(ptr);
        blocks.clear();
    };
    // The first thread stays until the second is done, so that the system heap gives
    // the second its own arena: the freed bytes sit in another part of the tracking.
    std::atomic<int> phase{0};
    std::thread first([&] {
        std::vector<void*> blocks;
        allocateBytes(blocks, 100, 1000);
        freeAll(blocks);
        phase = 1;
        while (phase.load() != 2)
            std::this_thread::yield();
    });
    while (phase.load() != 1)
        std::this_thread::yield();
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 100000u);
    std::thread([&] {
        std::vector<void*> blocks;
        allocateBytes(blocks, 60, 1000);
        EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 100000u);
        allocateBytes(blocks, 50, 1000);
        EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 110000u);
        freeAll(blocks);
    }).join();
    phase = 2;
    first.join();

    // Four threads keep at most 4000 bytes each live (well below the peak), pass every
    // fourth block to be freed by another thread, while a reader checks a live block.
    char* const keeper = static_cast<char*>(allocator.Allocate(64, 16));
    std::atomic<bool> done{false};
    std::atomic<int> faults{0};
    std::mutex handOffLock;
    std::vector<void*> handOff;
    std::thread reader([&] {
        while (!done.load()) {
            if (!allocator.Contains(keeper) || allocator.Contains(keeper + 16))
                faults++;
            if (allocator.GetAllocatedMemorySize() > 64 + 4 * 4000 + 4000 ||
                allocator.GetPeakAllocatedMemorySize() != 110000u)
                faults++;
            (void)allocator.GetBookKeepingMemorySize();
            (void)allocator.GetNumberOfAllocations();
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            std::mt19937 random(t + 11);
            std::vector<std::pair<void*, size_t>> live;
            size_t liveBytes = 0;
            for (int i = 0; i < 20000; ++i) {
                const size_t size = 16 + random() % 240;
                if (liveBytes + size <= 3000 && random() % 2 == 0) {
                    void* ptr = allocator.Allocate(size, 16);
                    if (ptr == nullptr) {
                        faults++;
                        continue;
                    }
                    live.push_back({ptr, size});
                    liveBytes += size;
                } else if (!live.empty()) {
                    const size_t index = random() % live.size();
                    void* ptr = live[index].first;
                    liveBytes -= live[index].second;
                    live[index] = live.back();
                    live.pop_back();
                    if (!allocator.Contains(ptr))
                        faults++;
                    if (i % 4 == 0) {
                        // Freed by whichever thread takes it next; the 1000 bytes of the
                        // hand-off stay within every thread's share.
                        std::lock_guard<std::mutex> guard(handOffLock);
                        handOff.push_back(ptr);
                    } else
                        allocator.Deallocate(ptr);
                }
                void* other = nullptr;
                {
                    std::lock_guard<std::mutex> guard(handOffLock);
                    if (!handOff.empty()) {
                        other = handOff.back();
                        handOff.pop_back();
                    }
                }
                if (other != nullptr)
                    allocator.Deallocate(other);
            }
            for (auto& block : live)
                allocator.Deallocate(block.first);
        });
    for (std::thread& worker : workers)
        worker.join();
    done = true;
    reader.join();
    for (void* ptr : handOff)
        allocator.Deallocate(ptr);
    allocator.Deallocate(keeper);
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 110000u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
    EXPECT_FALSE(allocator.Contains(keeper));
}

TEST(VorlaDefaultAllocator, ReallocateKeepsContentsWhenTheBlockShrinksBelowTheOldPadding)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    // A large alignment leaves up to 4 KB of padding in front of the data; the smaller
    // system block of the new request must not cut the data off.
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto* ptr = static_cast<unsigned char*>(allocator.Allocate(2000, 4096));
        for (int i = 0; i < 2000; ++i)
            ptr[i] = static_cast<unsigned char>(i * 7);
        auto* moved = static_cast<unsigned char*>(allocator.Reallocate(ptr, 1500, 16));
        ASSERT_NE(moved, nullptr);
        for (int i = 0; i < 1500; ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7)) << i;
        EXPECT_EQ(allocator.GetPtrSize(moved), 1500u);
        allocator.Deallocate(moved);
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
}

// A system heap that puts each block in the 4 GiB region chosen by the test, so that
// the tracking's region table can be filled.
struct RegionHeap
{
    static constexpr uint64_t kRegion = uint64_t(1) << 32;
    static constexpr size_t kRegionBytes = 0x10000;
    static inline char* s_Base = nullptr; // 4 GiB aligned
    static inline size_t s_Reserved = 0;
    static inline char* s_Reservation = nullptr;
    static inline int s_Region = 0;
    static inline size_t s_Used[128] = {};

    static bool Reserve(int regions)
    {
        s_Reserved = (regions + 1) * kRegion;
        void* memory = mmap(nullptr, s_Reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED)
            return false;
        s_Reservation = static_cast<char*>(memory);
        s_Base = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(memory) + kRegion - 1) & ~(kRegion - 1));
        for (int r = 0; r < regions; ++r)
            if (mprotect(s_Base + r * kRegion, kRegionBytes, PROT_READ | PROT_WRITE) != 0)
                return false;
        return true;
    }
    static void Release() { munmap(s_Reservation, s_Reserved); }
    static void* Malloc(size_t size)
    {
        size = (size + 15) & ~size_t(15);
        if (s_Used[s_Region] + size > kRegionBytes)
            return nullptr;
        char* block = s_Base + s_Region * kRegion + s_Used[s_Region];
        s_Used[s_Region] += size;
        return block;
    }
    static void Free(void*) {}
};
template class VorlaDefaultAllocator<RegionHeap>;

// A process's blocks spread as a GL program's heap does on 64-bit Linux (the brk heap,
// thread arenas and large mappings among the driver's reservations, placed at random,
// several 4 GiB halves apart) are all tracked: counted, owned and freed.
TEST(VorlaDefaultAllocator, TracksBlocksSpreadOverSixteenHalvesOfTheAddressSpace)
{
    typedef VorlaDefaultAllocator<RegionHeap> Allocator;
    constexpr int kHalves = 16;
    ASSERT_TRUE(RegionHeap::Reserve(kHalves));
    {
        Allocator allocator("TEST_DEFAULT");
        LogCapture log;
        std::vector<void*> blocks;
        for (int round = 0; round < 2; ++round)
            for (int r = 0; r < kHalves; ++r) {
                RegionHeap::s_Region = r;
                void* ptr = allocator.Allocate(48, 16);
                ASSERT_NE(ptr, nullptr) << r;
                blocks.push_back(ptr);
            }
        EXPECT_FALSE(log.Contains("Using memoryadresses from more that 16GB of memory"));
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 2 * kHalves);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 48u * 2 * kHalves);
        for (void* ptr : blocks) {
            EXPECT_TRUE(allocator.Contains(ptr));
            allocator.Deallocate(ptr);
        }
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    }
    std::fill(std::begin(RegionHeap::s_Used), std::end(RegionHeap::s_Used), size_t(0));
    RegionHeap::Release();
}

// A resized block the tracking cannot record (its region table is full) is refused, and
// the caller's block stays owned, readable and freeable.
TEST(VorlaDefaultAllocator, RefusedReallocationKeepsTheOldBlock)
{
    typedef VorlaDefaultAllocator<RegionHeap> Allocator;
    const int regions = Allocator::kRegionCount + 1;
    ASSERT_TRUE(RegionHeap::Reserve(regions));
    {
        Allocator allocator("TEST_DEFAULT");
        std::vector<char*> blocks;
        // The table's entries beyond the one below 4 GiB, one region each.
        for (int r = 0; r < Allocator::kRegionCount - 1; ++r) {
            RegionHeap::s_Region = r;
            auto* ptr = static_cast<char*>(allocator.Allocate(64, 16));
            ASSERT_NE(ptr, nullptr) << r;
            std::memset(ptr, 0x30 + r, 64);
            blocks.push_back(ptr);
        }
        RegionHeap::s_Region = Allocator::kRegionCount - 1;
        LogCapture log;
        EXPECT_EQ(allocator.Allocate(64, 16), nullptr);
        for (size_t size : {size_t(32), size_t(4000)}) {
            EXPECT_EQ(allocator.Reallocate(blocks[0], size, 16), nullptr) << size;
            ASSERT_TRUE(allocator.Contains(blocks[0]));
            EXPECT_EQ(allocator.GetPtrSize(blocks[0]), 64u);
            EXPECT_EQ(blocks[0][0], 0x30);
            EXPECT_EQ(blocks[0][63], 0x30);
        }
        EXPECT_TRUE(log.Contains("Using memoryadresses from more that 16GB of memory"));
        EXPECT_EQ(allocator.GetNumberOfAllocations(), Allocator::kRegionCount - 1);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 64u * (Allocator::kRegionCount - 1));
        // Within a tracked region the block moves and keeps its contents.
        RegionHeap::s_Region = 1;
        auto* moved = static_cast<char*>(allocator.Reallocate(blocks[0], 200, 16));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved[63], 0x30);
        EXPECT_FALSE(allocator.Contains(blocks[0]));
        blocks[0] = moved;
        for (char* ptr : blocks)
            allocator.Deallocate(ptr);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
        EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);

        // Emptied regions give their entries up to a new one.
        RegionHeap::s_Region = Allocator::kRegionCount - 1;
        void* fresh = allocator.Allocate(64, 16);
        ASSERT_NE(fresh, nullptr);
        EXPECT_TRUE(allocator.Contains(fresh));
        allocator.Deallocate(fresh);
        // So does a region whose last block has just gone, before any statistics are
        // asked for: the first regions again, one of them taking the newest one's entry.
        for (int r = 0; r < Allocator::kRegionCount - 1; ++r) {
            RegionHeap::s_Region = r;
            blocks[r] = static_cast<char*>(allocator.Allocate(64, 16));
            ASSERT_NE(blocks[r], nullptr) << r;
        }
        for (char* ptr : blocks)
            allocator.Deallocate(ptr);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
        EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
    }
    RegionHeap::Release();
}

TEST(LowLevelAllocator, CallocRefusesAnOverflowingProduct)
{
    EXPECT_EQ(LowLevelAllocator::Calloc(SIZE_MAX / 2, 4), nullptr);
    void* ptr = LowLevelAllocator::Calloc(4, 8);
    ASSERT_NE(ptr, nullptr);
    EXPECT_EQ(static_cast<char*>(ptr)[31], 0);
    LowLevelAllocator::Free(ptr);
}

TEST(IphoneNewLabelAllocator, OwnsSystemBlocksButNotOtherAllocatorsBlocks)
{
    IphoneNewLabelAllocator allocator("TEST_NEW");
    auto* ptr = static_cast<char*>(allocator.Allocate(40, 16));
    ASSERT_NE(ptr, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % 16, 0u);
    EXPECT_TRUE(allocator.Contains(ptr));
    EXPECT_GE(allocator.GetPtrSize(ptr), 40u);
    std::memset(ptr, 7, 40);
    ptr = static_cast<char*>(allocator.Reallocate(ptr, 4000, 64));
    ASSERT_NE(ptr, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % 64, 0u);
    EXPECT_EQ(ptr[39], 7);
    allocator.Deallocate(ptr);

    // A block of the fallback heap is not mistaken for a system block.
    void* fallback = VORLA_MALLOC(kMemLabelDefault, 64);
    EXPECT_FALSE(allocator.Contains(fallback));
    EXPECT_FALSE(allocator.Contains(nullptr));
    VORLA_FREE(kMemLabelDefault, fallback);

    // Ownership comes from the record of what it handed out: pointers it never gave
    // out, or gave back, are declined without asking the system heap about them (the
    // address sanitizer stops a process that asks about a foreign pointer).
    alignas(16) char local[64];
    void* system = std::malloc(48);
    void* freed = allocator.Allocate(48, 16);
    allocator.Deallocate(freed);
    for (const void* foreign :
         {static_cast<const void*>(local + 16), static_cast<const void*>(system), static_cast<const void*>(freed)})
        EXPECT_FALSE(allocator.Contains(foreign));
    std::free(system);
    void* kept = allocator.Allocate(48, 16);
    EXPECT_EQ(allocator.Reallocate(kept, 0, 16), nullptr);
    EXPECT_FALSE(allocator.Contains(kept));
}
