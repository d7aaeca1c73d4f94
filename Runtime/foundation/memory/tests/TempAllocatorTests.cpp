#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/memory/StackAllocator.h"
#include "Runtime/foundation/memory/TLSAllocator.h"
#include "Runtime/foundation/memory/ThreadsafeLinearAllocator.h"
#include "Runtime/foundation/memory/tests/MemoryTestSupport.h"
#include "Runtime/foundation/utility/Sanitizers.h"

namespace {
uint64_t LinearTag(const void* ptr)
{
    uint64_t tag;
    std::memcpy(&tag, static_cast<const char*>(ptr) - 8, sizeof(tag));
    return tag;
}
} // namespace

TEST(StackAllocator, OutOfOrderFreesAreReclaimedWhenTheTopPops)
{
    StackAllocator stack(4096, kMemLabelTempOverflow, "TEST_STACK");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    EXPECT_TRUE(stack.InBlock(a) && stack.InBlock(b) && stack.InBlock(c));
    EXPECT_EQ(stack.GetTop(), c);
    EXPECT_EQ(stack.GetPtrSize(b), 200u);

    stack.Deallocate(b);
    EXPECT_EQ(stack.GetTop(), c);
    stack.Deallocate(c);
    EXPECT_EQ(stack.GetTop(), a);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 1);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 100u);

    // The reclaimed space is handed out again right after a.
    void* d = stack.Allocate(100, 16);
    EXPECT_EQ(d, b);
    stack.Deallocate(d);
    // The top freed above a live block: the space right after that block is next again.
    EXPECT_EQ(stack.GetTop(), a);
    void* e = stack.Allocate(40, 16);
    EXPECT_EQ(e, b);
    stack.Deallocate(e);
    stack.Deallocate(a);
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 0u);
}

// Blocks freed in random order, with in-place resizes among them: after every step the
// stack's totals are those of the live blocks, the top is the highest live block, and the
// space above it is what the next block gets.
TEST(StackAllocator, RandomOrderFreesKeepExactTotalsAndReclaimEveryBlock)
{
    StackAllocator stack(0x40000, kMemLabelTempOverflow, "TEST_STACK");
    struct Block
    {
        char* ptr;
        size_t size;
    };
    void* bottom = stack.Allocate(16, 16);
    stack.Deallocate(bottom);
    std::mt19937 random(7);
    size_t peak = 16;
    for (int round = 0; round < 20; ++round) {
        std::vector<Block> live;
        const int count = 1 + static_cast<int>(random() % 300);
        for (int i = 0; i < count; ++i) {
            const size_t align = random() % 8 == 0 ? 64 : 16;
            const size_t size = 1 + random() % 400;
            auto* ptr = static_cast<char*>(stack.Allocate(size, align));
            ASSERT_TRUE(stack.InBlock(ptr));
            ASSERT_TRUE(live.empty() || ptr > live.back().ptr);
            live.push_back({ptr, size});
        }
        size_t total = 0;
        for (const Block& block : live)
            total += block.size;
        peak = std::max(peak, total);
        // Shrink some blocks below the top in place.
        for (Block& block : live) {
            if (block.ptr != stack.GetTop() && block.size > 1 && random() % 4 == 0) {
                block.size /= 2;
                ASSERT_EQ(stack.Reallocate(block.ptr, block.size, 16), block.ptr);
            }
        }
        std::vector<Block> order = live;
        std::shuffle(order.begin(), order.end(), random);
        for (const Block& freed : order) {
            stack.Deallocate(freed.ptr);
            live.erase(std::find_if(live.begin(), live.end(), [&](const Block& b) { return b.ptr == freed.ptr; }));
            size_t left = 0;
            for (const Block& block : live)
                left += block.size;
            ASSERT_EQ(stack.GetNumberOfAllocations(), static_cast<int32_t>(live.size()));
            ASSERT_EQ(stack.GetAllocatedMemorySize(), left);
            ASSERT_EQ(stack.GetBookKeepingMemorySize(), 16 * live.size());
            ASSERT_EQ(stack.GetTop(), live.empty() ? nullptr : live.back().ptr);
        }
        EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), peak);
        // Everything was reclaimed: the next block starts the block again.
        void* again = stack.Allocate(16, 16);
        EXPECT_EQ(again, bottom);
        stack.Deallocate(again);
        EXPECT_EQ(stack.GetTop(), nullptr);
        // Null is freed as nothing, also while the top is null.
        EXPECT_TRUE(stack.TryDeallocate(nullptr));
        EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
    }
}

// A block over 4 GiB is not taken: the stack then sends everything to its fallback, as
// when the system has no memory for the block.
TEST(StackAllocator, ABlockOverFourGigabytesIsNotTaken)
{
    StackAllocator stack((size_t(1) << 32) + 4096, kMemLabelTempOverflow, "TEST_STACK");
    EXPECT_EQ(stack.GetBlockSize(), 0u);
    EXPECT_EQ(stack.GetReservedMemorySize(), 0u);
    void* ptr = stack.Allocate(100, 16);
    ASSERT_NE(ptr, nullptr);
    EXPECT_FALSE(stack.InBlock(ptr));
    EXPECT_GE(stack.GetOverflowBytes(), 100u);
    EXPECT_TRUE(stack.TryDeallocate(ptr));
    EXPECT_EQ(stack.GetOverflowBytes(), 0u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
}

TEST(StackAllocator, AlignmentAndHeaderRoom)
{
    StackAllocator stack(8192, kMemLabelTempOverflow, "TEST_STACK");
    for (size_t align : {16u, 32u, 64u, 256u}) {
        void* ptr = stack.Allocate(10, align);
        EXPECT_TRUE(stack.InBlock(ptr));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % align, 0u) << align;
    }
    EXPECT_EQ(stack.GetNumberOfAllocations(), 4);
}

TEST(StackAllocator, OverflowGoesToTheFallbackAndGrowsTheBlockLater)
{
    StackAllocator stack(0x100000, kMemLabelTempOverflow, "TEST_STACK");
    void* filler = stack.Allocate(800 * 1024, 16);
    ASSERT_TRUE(stack.InBlock(filler));
    void* big = stack.Allocate(300 * 1024, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack.InBlock(big));
    EXPECT_TRUE(stack.Contains(big)); // through the fallback allocator
    EXPECT_GE(stack.GetOverflowBytes(), 300u * 1024);
    EXPECT_GE(stack.GetPtrSize(big), 300u * 1024);

    // Maintenance waits until nothing is outstanding.
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 0x100000u);
    stack.Deallocate(big);
    EXPECT_EQ(stack.GetOverflowBytes(), 0u);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 0x100000u); // the block is still in use
    stack.Deallocate(filler);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 0x200000u);
    EXPECT_EQ(stack.GetReservedMemorySize(), 0x200000u);
    EXPECT_EQ(stack.GetPeakOverflowBytes(), 0u);
    stack.FrameMaintenance(false); // nothing overflowed since: unchanged
    EXPECT_EQ(stack.GetBlockSize(), 0x200000u);
}

TEST(StackAllocator, GrownBlockSizeDoublesThenStepsByOneMegabyte)
{
    struct Case
    {
        size_t needed;
        size_t size;
    } cases[] = {{1, 1},
                 {3, 4},
                 {0x10000, 0x10000},
                 {0x100001, 0x200000},
                 {0x200001, 0x300000},
                 {0x100000 + 300 * 1024, 0x200000}};
    for (const Case& c : cases)
        EXPECT_EQ(StackAllocator::GrownBlockSize(c.needed), c.size) << c.needed;
}

TEST(StackAllocator, ReallocateInPlaceOrMoved)
{
    StackAllocator stack(4096, kMemLabelTempOverflow, "TEST_STACK");
    auto* a = static_cast<char*>(stack.Allocate(64, 16));
    std::memset(a, 1, 64);
    auto* b = static_cast<char*>(stack.Allocate(64, 16));
    std::memset(b, 2, 64);

    // The top grows in place.
    EXPECT_EQ(stack.Reallocate(b, 512, 16), b);
    EXPECT_EQ(stack.GetPtrSize(b), 512u);
    // A block below the top shrinks in place but moves to grow.
    EXPECT_EQ(stack.Reallocate(a, 32, 16), a);
    auto* moved = static_cast<char*>(stack.Reallocate(a, 128, 16));
    ASSERT_NE(moved, a);
    EXPECT_TRUE(stack.InBlock(moved));
    EXPECT_GE(moved, b + 512); // above the grown top, not over it
    EXPECT_EQ(moved[31], 1);
    // Too large for the block: served by the fallback, contents kept.
    auto* overflow = static_cast<char*>(stack.Reallocate(b, 100000, 16));
    ASSERT_NE(overflow, nullptr);
    EXPECT_FALSE(stack.InBlock(overflow));
    EXPECT_EQ(overflow[63], 2);
    stack.Deallocate(overflow);
    stack.Deallocate(moved);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
    EXPECT_EQ(stack.GetOverflowBytes(), 0u);
    EXPECT_EQ(stack.GetTop(), nullptr);
    // The emptied stack starts again at the bottom of the block.
    void* again = stack.Allocate(64, 16);
    EXPECT_EQ(again, a);
    stack.Deallocate(again);
}

TEST(TLSAllocator, ForwardsToTheCallingThreadsStack)
{
    TLSAllocator<StackAllocator> tls("TEST_TLS");
    EXPECT_FALSE(tls.IsAssigned());
    EXPECT_EQ(tls.Allocate(16, 16), nullptr); // no stack: the manager then uses label 3
    EXPECT_FALSE(tls.TryDeallocate(reinterpret_cast<void*>(16)));

    tls.ThreadInitialize(VorlaNew<StackAllocator>(kMemLabelManager, 4096, kMemLabelTempOverflow, "TEST_STACK"));
    EXPECT_TRUE(tls.IsAssigned());
    void* ptr = tls.Allocate(100, 16);
    ASSERT_NE(ptr, nullptr);
    EXPECT_TRUE(tls.Contains(ptr));
    EXPECT_EQ(tls.GetPtrSize(ptr), 100u);
    EXPECT_EQ(tls.GetAllocatedMemorySize(), 100u);
    EXPECT_EQ(tls.GetReservedMemorySize(), 4096u);

    // Before start-up label 1 is not served from the thread's stack, even when it has one:
    // the fallback heap serves every label.
    void* early = VORLA_MALLOC(kMemLabelTempAlloc, 32);
    EXPECT_FALSE(tls.GetCurrentAllocator()->InBlock(early));
    EXPECT_TRUE(GetMemoryManager().GetFallbackAllocator()->Contains(early));
    VORLA_FREE(kMemLabelTempAlloc, early);
    EXPECT_EQ(tls.GetAllocatedMemorySize(), 100u);

    // Another thread has no stack of its own and sees none of this one's.
    std::thread other([&] {
        EXPECT_FALSE(tls.IsAssigned());
        EXPECT_FALSE(tls.Contains(ptr));
        EXPECT_EQ(tls.Allocate(8, 16), nullptr);
    });
    other.join();

    EXPECT_TRUE(tls.TryDeallocate(ptr));
    tls.ThreadCleanup();
    EXPECT_FALSE(tls.IsAssigned());
    EXPECT_EQ(tls.GetReservedMemorySize(), 0u);
}

TEST(TLSAllocator, ASecondInstanceIsReported)
{
    TLSAllocator<StackAllocator> first("TEST_TLS");
    ConsoleCapture console(ConsoleCapture::kAllOutput);
    TLSAllocator<StackAllocator> second("TEST_TLS_2");
    EXPECT_TRUE(console.Contains("Only one instance of the TLS allocator is allowed because of TLS implementation"));
}

TEST(ThreadsafeLinearAllocator, TagsLiveAndFreedBlocksAndReportsDoubleFrees)
{
    ThreadsafeLinearAllocator linear(0x40000, 4, "TEST_LINEAR");
    void* ptr = linear.Allocate(100, 16);
    ASSERT_NE(ptr, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % 16, 0u);
    EXPECT_EQ(LinearTag(ptr) >> 32, ThreadsafeLinearAllocator::kLiveMarker);
    EXPECT_EQ(LinearTag(ptr) & 0x1FF, 0u); // block 0, no overflow
    EXPECT_EQ(linear.GetPtrSize(ptr), 100u);
    EXPECT_TRUE(linear.Contains(ptr));
    EXPECT_EQ(linear.GetReservedMemorySize(), 0x40000u);

    linear.Deallocate(ptr);
    EXPECT_EQ(LinearTag(ptr) >> 32, ThreadsafeLinearAllocator::kFreedMarker);
    ConsoleCapture console(ConsoleCapture::kAllOutput);
    linear.Deallocate(ptr);
    EXPECT_TRUE(console.Contains("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"));
}

TEST(ThreadsafeLinearAllocator, RequestsABlockCannotHoldOverflowToLabel3)
{
    ThreadsafeLinearAllocator linear(0x40000, 4, "TEST_LINEAR");
    const size_t align = 16;
    const size_t limit = 0x40000 - 15 - align; // needed = size + align + 15 reaches the block size
    void* inBlock = linear.Allocate(limit - 1, align);
    void* overflow = linear.Allocate(limit, align);
    ASSERT_NE(overflow, nullptr);
    EXPECT_EQ(LinearTag(inBlock) & 0x100, 0u);
    EXPECT_EQ(LinearTag(overflow) & 0x100, 0x100u);
    EXPECT_EQ(linear.GetOverflowCount(), 1);
    // The address-sanitized build's fallback heap answers ownership for a block's start
    // only, and the overflow block begins before its header.
    if (!VORLA_ADDRESS_SANITIZER) {
        EXPECT_TRUE(linear.Contains(overflow));
    }
    std::memset(overflow, 0x33, limit);
    linear.Deallocate(overflow);
    linear.Deallocate(inBlock);
    EXPECT_EQ(linear.GetOverflowCount(), 0);

    // A second free of the overflow block, whose memory went back to label 3, is told
    // without reading it (the address sanitizer would object); so is a foreign pointer.
    ConsoleCapture console(ConsoleCapture::kAllOutput);
    linear.Deallocate(overflow);
    EXPECT_TRUE(console.Contains("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"));
    alignas(16) char foreign[64] = {};
    linear.Deallocate(foreign + 32);
    EXPECT_EQ(console.Text().find("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!") !=
                  console.Text().rfind("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"),
              true);
    EXPECT_EQ(linear.GetOverflowCount(), 0);
}

TEST(ThreadsafeLinearAllocator, IdleBlocksAreReusedAndLeaksReported)
{
    ThreadsafeLinearAllocator linear(0x10000, 4, "TEST_LINEAR");
    // Far more than four blocks' worth, freed as it goes: the blocks are recycled.
    for (int i = 0; i < 200; ++i) {
        void* ptr = linear.Allocate(8000, 16);
        ASSERT_EQ(LinearTag(ptr) & 0x100, 0u) << i;
        linear.Deallocate(ptr);
    }
    EXPECT_LE(linear.GetBlockCount(), 2);

    // Exhaust every block: further requests overflow until a block empties again.
    std::vector<void*> held;
    for (int i = 0; i < 5 * 8; ++i)
        held.push_back(linear.Allocate(8000, 16));
    EXPECT_EQ(linear.GetBlockCount(), 4);
    EXPECT_GT(linear.GetOverflowCount(), 0);
    {
        ConsoleCapture console(ConsoleCapture::kAllOutput);
        linear.FrameMaintenance(true);
        EXPECT_TRUE(console.Contains("There are remaining Allocations on the JobTempAlloc. This is a leak, and will "
                                     "impact performance"));
    }
    for (void* ptr : held)
        linear.Deallocate(ptr);
    void* again = linear.Allocate(8000, 16);
    EXPECT_EQ(LinearTag(again) & 0x100, 0u);
    linear.Deallocate(again);
    ConsoleCapture console(ConsoleCapture::kAllOutput);
    linear.FrameMaintenance(true);
    EXPECT_EQ(console.Text(), "");
}

TEST(ThreadsafeLinearAllocator, ReallocateKeepsLargeEnoughBlocks)
{
    ThreadsafeLinearAllocator linear(0x40000, 4, "TEST_LINEAR");
    auto* ptr = static_cast<char*>(linear.Allocate(64, 16));
    std::memset(ptr, 9, 64);
    EXPECT_EQ(linear.Reallocate(ptr, 32, 16), ptr);
    auto* moved = static_cast<char*>(linear.Reallocate(ptr, 1000, 16));
    ASSERT_NE(moved, ptr);
    EXPECT_EQ(moved[63], 9);
    EXPECT_EQ(LinearTag(ptr) >> 32, ThreadsafeLinearAllocator::kFreedMarker);
    linear.Deallocate(moved);
}

TEST(ThreadsafeLinearAllocator, ConcurrentAllocationsNeverOverlap)
{
    ThreadsafeLinearAllocator linear(0x40000, 8, "TEST_LINEAR");
    auto work = [&linear](unsigned seed) {
        std::mt19937 random(seed);
        std::vector<std::pair<unsigned char*, size_t>> live;
        for (int i = 0; i < 5000; ++i) {
            if (live.size() < 64 && random() % 2 == 0) {
                size_t size = 1 + random() % 2000;
                auto* ptr = static_cast<unsigned char*>(linear.Allocate(size, 16));
                std::memset(ptr, static_cast<int>(seed), size);
                live.push_back({ptr, size});
            } else if (!live.empty()) {
                size_t index = random() % live.size();
                for (size_t b = 0; b < live[index].second; ++b)
                    ASSERT_EQ(live[index].first[b], static_cast<unsigned char>(seed));
                linear.Deallocate(live[index].first);
                live.erase(live.begin() + static_cast<ptrdiff_t>(index));
            }
        }
        for (auto& entry : live)
            linear.Deallocate(entry.first);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(work, t + 1);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(linear.GetOverflowCount(), 0);
    EXPECT_EQ(linear.GetAllocatedMemorySize(), 0u);
}
