#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/foundation/memory/BatchAllocator.h"
#include "Runtime/foundation/memory/DebugAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/memory/PageAllocator.h"
#include "Runtime/foundation/memory/tests/MemoryTestSupport.h"

namespace {
volatile char g_Sink;

void Touch(volatile char* ptr, bool write)
{
    if (write)
        *ptr = 1;
    else
        g_Sink = *ptr;
}
} // namespace

TEST(DebugAllocator, BlocksEndRightBeforeTheGuardPage)
{
    DebugAllocator debug("TEST_DEBUG");
    auto* ptr = static_cast<char*>(debug.Allocate(64, 16));
    ASSERT_NE(ptr, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % 16, 0u);
    EXPECT_EQ((reinterpret_cast<uintptr_t>(ptr) + 64) % static_cast<uintptr_t>(getpagesize()), 0u);
    EXPECT_TRUE(debug.Contains(ptr));
    EXPECT_EQ(debug.GetPtrSize(ptr), 64u);
    EXPECT_EQ(debug.GetNumberOfAllocations(), 1);
    std::memset(ptr, 5, 64);

    // Every mapping lies above the previous one: addresses are never reused.
    auto* next = static_cast<char*>(debug.Reallocate(ptr, 200, 16));
    ASSERT_NE(next, nullptr);
    EXPECT_GT(next, ptr);
    EXPECT_EQ(next[63], 5);
    EXPECT_EQ(debug.GetNumberOfAllocations(), 1);
    debug.Deallocate(next);
    EXPECT_EQ(debug.GetNumberOfAllocations(), 0);
    EXPECT_EQ(debug.GetReservedMemorySize(), 0u);
}

TEST(DebugAllocatorDeathTest, GuardModesFaultAsConfigured)
{
    struct Case
    {
        int32_t mode;
        bool write;
        bool faults;
    } cases[] = {{2, true, true}, {2, false, true}, {1, false, false}, {1, true, true}, {0, true, false}};
    for (const Case& c : cases) {
        DebugAllocator debug("TEST_DEBUG");
        debug.SetGuardMode(c.mode);
        auto* ptr = static_cast<volatile char*>(debug.Allocate(32, 16));
        if (c.faults)
            EXPECT_EXIT(Touch(ptr + 32, c.write), DiedOfGuardFault, "") << c.mode;
        else
            Touch(ptr + 32, c.write);
        debug.Deallocate(const_cast<char*>(ptr));
    }
}

TEST(DebugAllocatorDeathTest, ReadingAFreedBlockFaults)
{
    DebugAllocator debug("TEST_DEBUG");
    auto* ptr = static_cast<volatile char*>(debug.Allocate(32, 16));
    debug.Deallocate(const_cast<char*>(ptr));
    EXPECT_EXIT(Touch(ptr, false), DiedOfGuardFault, "");
}

TEST(PageAllocator, ThePageAfterTheLastOneIsRefused)
{
    PageAllocator pages(kMemLabelDefault, "Test");
    for (int i = 0; i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(pages.AllocatePage(16), nullptr);
    {
        ConsoleCapture console(ConsoleCapture::kAllOutput);
        EXPECT_EQ(pages.AllocatePage(16), nullptr);
        EXPECT_TRUE(console.Contains("Test Page Allocator out of memory. Maximum allowed memory: 256.0 MB"));
    }
    EXPECT_EQ(pages.GetPageCount(), PageAllocator::kMaxPages);
    pages.FreeAllPages();
    EXPECT_EQ(pages.GetPageCount(), 0);

    PageBuffer buffer;
    buffer.Start(pages);
    ASSERT_NE(buffer.page, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.page) % 128, 0u);
    EXPECT_EQ(buffer.capacity, 0x8000u);
    buffer.used = 10;
    buffer.NewPage(0x100);
    EXPECT_EQ(buffer.used, 0u);
    EXPECT_EQ(buffer.capacity, 0x100u);
    EXPECT_EQ(pages.GetPageCount(), 2);
    buffer.Clear();
    EXPECT_EQ(buffer.page, nullptr);
    pages.FreeAllPages();
}

TEST(PageAllocator, PagesTakenFromSeveralThreadsAreDistinctAndAllFreed)
{
    // Four threads race through the first blocks of the page table twice (the second round
    // reuses the tables the first one made); every page is its own and is freed.
    PageAllocator pages(kMemLabelDefault, "Test");
    const int kThreads = 4, kEach = 300;
    for (int round = 0; round < 2; ++round) {
        std::vector<std::vector<char*>> taken(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&pages, &taken, t] {
                for (int i = 0; i < kEach; ++i) {
                    char* page = static_cast<char*>(pages.AllocatePage(64));
                    if (page != nullptr)
                        std::memset(page, t, 64);
                    taken[t].push_back(page);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        std::set<char*> distinct;
        for (int t = 0; t < kThreads; ++t) {
            for (char* page : taken[t]) {
                ASSERT_NE(page, nullptr);
                EXPECT_EQ(page[63], static_cast<char>(t));
                distinct.insert(page);
            }
        }
        EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kEach));
        EXPECT_EQ(pages.GetPageCount(), kThreads * kEach);
        pages.FreeAllPages();
        EXPECT_EQ(pages.GetPageCount(), 0);
    }
}

TEST(BatchAllocator, LaysOutArraysInOneBlockAndWritesTheirPointers)
{
    struct Holder
    {
        float* values;
        void** pointers;
    } holder = {};
    BatchAllocator batch;
    EXPECT_EQ(batch.Add(reinterpret_cast<void**>(&holder.values), 3, sizeof(float), 4), 0);
    int32_t parent = batch.Add(reinterpret_cast<void**>(&holder.pointers), 2, sizeof(void*), 8);
    EXPECT_EQ(parent, 1);
    // 12 bytes of floats, then the pointers at the next multiple of 8.
    EXPECT_EQ(batch.GetTotalSize(), 32u);
    EXPECT_EQ(batch.GetMaxAlignment(), 8u);
    // The pointer array's second element points at a child array in the same block.
    EXPECT_EQ(batch.Add(sizeof(void*), parent, 4, 1, 1), 2);
    EXPECT_EQ(batch.Add(0, 7, 1, 1, 1), -1); // no such parent

    char* block = static_cast<char*>(batch.Commit(kMemLabelDefault));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<char*>(holder.values), block);
    EXPECT_EQ(reinterpret_cast<char*>(holder.pointers), block + 16);
    EXPECT_EQ(static_cast<char*>(holder.pointers[1]), block + 32);
    VORLA_FREE(kMemLabelDefault, block);
}
