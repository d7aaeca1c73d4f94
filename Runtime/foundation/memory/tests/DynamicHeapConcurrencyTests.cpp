#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/foundation/memory/DynamicHeapAllocator.h"
#include "Runtime/foundation/memory/LowLevelAllocator.h"

namespace {
typedef DynamicHeapAllocator<LowLevelAllocator> DynamicHeap;
} // namespace

// Threads that grow and shrink blocks of one locking heap (moves between pools and
// large allocations, resizes in place) while others allocate and free: contents survive
// every move, and the counters, pools and large allocations all return to nothing.
TEST(DynamicHeapAllocator, ConcurrentReallocationKeepsContentsAndCounters)
{
    constexpr size_t kPool = 0x10000;
    DynamicHeap heap(kPool, 0, true, "TEST_HEAP");
    auto work = [&heap](unsigned seed) {
        std::mt19937 random(seed);
        struct Block
        {
            unsigned char* ptr;
            size_t size;
        };
        std::vector<Block> live;
        const unsigned char fill = static_cast<unsigned char>(seed);
        for (int i = 0; i < 4000; ++i) {
            const unsigned choice = random() % 4;
            if (live.size() < 40 && choice < 2) {
                size_t size = 1 + random() % 300;
                auto* ptr = static_cast<unsigned char*>(heap.Allocate(size, 16));
                ASSERT_NE(ptr, nullptr);
                ptr[0] = fill;
                ptr[size - 1] = fill;
                live.push_back({ptr, size});
            } else if (!live.empty() && choice == 2) {
                Block& block = live[random() % live.size()];
                // Now and then past the pool size, else within a pool.
                size_t size = 1 + random() % (random() % 8 == 0 ? 2 * kPool : 600);
                auto* ptr = static_cast<unsigned char*>(heap.Reallocate(block.ptr, size, 16));
                ASSERT_NE(ptr, nullptr);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % 16, 0u);
                EXPECT_EQ(ptr[0], fill);
                if (size >= block.size) {
                    EXPECT_EQ(ptr[block.size - 1], fill);
                }
                ptr[size - 1] = fill;
                block = {ptr, size};
            } else if (!live.empty()) {
                const size_t index = random() % live.size();
                EXPECT_EQ(live[index].ptr[0], fill);
                EXPECT_TRUE(heap.Contains(live[index].ptr));
                heap.Deallocate(live[index].ptr);
                live.erase(live.begin() + static_cast<ptrdiff_t>(index));
            }
        }
        for (Block& block : live)
            heap.Deallocate(block.ptr);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(work, t + 7);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetBookKeepingMemorySize(), 0u);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0);
    EXPECT_TRUE(heap.CheckIntegrity());
}
