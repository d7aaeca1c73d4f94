// The memory manager after start-up: labels routed to the real allocators. These
// tests run only in the started mode of the test program (see TestStartup.cpp).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/memory/StackAllocator.h"
#include "Runtime/foundation/memory/TLSAllocator.h"
#include "Runtime/foundation/memory/tests/MemoryTestSupport.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/utility/Sanitizers.h"

namespace {
// Made by static initialisers, before start-up.
void* g_StaticBlock = LabelledMalloc(64, kMemLabelDefault, 16, "", __LINE__);
int* g_StaticNew = new int(5);
std::string g_StaticOwner = OwnerName(g_StaticBlock);

StackAllocator* MainStack()
{
    auto* temp = static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetTempAllocator());
    return temp != nullptr ? temp->GetCurrentAllocator() : nullptr;
}
} // namespace

TEST(MemoryStartup, AllocatorsAreCreatedInOrderAndLabelsRouted)
{
    MemoryManager& manager = GetMemoryManager();
    ASSERT_TRUE(manager.AreAllocatorsInitialized());
    const char* const order[] = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete",   "ALLOC_GAMEOBJECT",
                                 "ALLOC_GFX",     "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"};
    ASSERT_EQ(manager.GetAllocatorCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(manager.GetAllocatorAt(i)->GetName(), order[i]);

    struct Route
    {
        MemoryLabel label;
        const char* allocator;
    } routes[] = {
        {kMemLabelTempLabels, "ALLOC_DEFAULT"},
#if VORLA_ADDRESS_SANITIZER
        // The sanitized build serves the temporary labels from the system heap.
        {kMemLabelTempAlloc, "ALLOC_DEFAULT"},
        {kMemLabelTempJobAlloc, "ALLOC_DEFAULT"},
#else
        {kMemLabelTempAlloc, "ALLOC_TEMP_THREAD"},
        {kMemLabelTempJobAlloc, "ALLOC_TEMP_JOB"},
#endif
        {kMemLabelTempOverflow, "ALLOC_DEFAULT"},
        {kMemLabelDefault, "ALLOC_DEFAULT"},
        {kMemLabelNewDelete, "IOS new_delete"},
        {kMemLabelBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemLabelDynamicGeometry, "ALLOC_GFX"},
        {kMemLabelVertexData, "ALLOC_GFX"},
        {kMemLabelImmediateGeometry, "ALLOC_GFX"},
        {kMemLabelGeometry, "ALLOC_GFX"},
        {kMemLabelBatchedGeometry, "ALLOC_GFX"},
        {kMemLabelTexture, "ALLOC_GFX"},
        {kMemLabelParticles, "ALLOC_DEFAULT"},
        {kMemLabelProfiler, "ALLOC_PROFILER"},
        {kMemLabelMemoryProfiler, "ALLOC_PROFILER"},
        {kMemLabelMemoryProfilerString, "ALLOC_PROFILER"},
        {kMemLabelAssetReference, "ALLOC_DEFAULT"}
    };
    for (const Route& route : routes) {
        EXPECT_STREQ(manager.GetAllocator(route.label)->GetName(), route.allocator) << route.label;
        void* ptr = LabelledMalloc(40, route.label, 16, "", __LINE__);
        EXPECT_STREQ(OwnerName(ptr), route.allocator) << route.label;
        LabelledFree(ptr, route.label);
    }
}

TEST(MemoryStartup, StaticInitialiserBlocksAreFreedThroughTheOwnerSearch)
{
    if (g_StaticBlock == nullptr)
        GTEST_SKIP() << "freed by an earlier repetition";
    EXPECT_EQ(g_StaticOwner, "ALLOC_FALLBACK");
    BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
    ASSERT_TRUE(fallback->Contains(g_StaticBlock));
    int32_t live = fallback->GetNumberOfAllocations();
    LabelledFree(g_StaticBlock, kMemLabelFile);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), live - 1);

    // operator delete (label 8) of a block operator new took from the fallback heap.
    ASSERT_TRUE(fallback->Contains(g_StaticNew));
    EXPECT_EQ(*g_StaticNew, 5);
    delete g_StaticNew;
    g_StaticNew = nullptr;
    g_StaticBlock = nullptr;
    EXPECT_EQ(fallback->GetNumberOfAllocations(), live - 2);
}

TEST(MemoryStartup, WrongLabelFreesAndMovesBetweenAllocators)
{
    // Freed with a wrong label: still freed.
    void* ptr = LabelledMalloc(64, kMemLabelDefault, 16, "", __LINE__);
    BaseAllocator* defaultAllocator = GetMemoryManager().GetAllocator(kMemLabelDefault);
    LabelledFree(ptr, kMemLabelFile);
    EXPECT_FALSE(defaultAllocator->Contains(ptr));
    ptr = LabelledMalloc(64, kMemLabelDefault, 16, "", __LINE__);
    LabelledFree(ptr, kMemLabelNewDelete); // the new/delete allocator declines it
    EXPECT_FALSE(defaultAllocator->Contains(ptr));

    // A game-object block freed as label 5, beside a live block of the default allocator
    // (so that its tracking has the neighbourhood at hand): the default allocator declines
    // it, its owner frees it, and both counts stay exact.
    BaseAllocator* gameObjects = GetMemoryManager().GetAllocator(kMemLabelBaseObject);
    void* neighbour = LabelledMalloc(48, kMemLabelDefault, 16, "", __LINE__);
    void* foreign = LabelledMalloc(48, kMemLabelBaseObject, 16, "", __LINE__);
    const int32_t defaults = defaultAllocator->GetNumberOfAllocations();
    const int32_t objects = gameObjects->GetNumberOfAllocations();
    const size_t defaultBytes = defaultAllocator->GetAllocatedMemorySize();
    LabelledFree(foreign, kMemLabelDefault);
    EXPECT_EQ(defaultAllocator->GetNumberOfAllocations(), defaults);
    EXPECT_EQ(defaultAllocator->GetAllocatedMemorySize(), defaultBytes);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), objects - 1);
    EXPECT_FALSE(gameObjects->Contains(foreign));
    EXPECT_TRUE(defaultAllocator->Contains(neighbour));
    LabelledFree(neighbour, kMemLabelDefault);
    EXPECT_EQ(defaultAllocator->GetNumberOfAllocations(), defaults - 1);

    // A game-object block reallocated as label 5 moves to the default allocator.
    auto* object = static_cast<unsigned char*>(LabelledMalloc(100, kMemLabelBaseObject, 16, "", __LINE__));
    for (int i = 0; i < 100; ++i)
        object[i] = static_cast<unsigned char>(i);
    auto* moved = static_cast<unsigned char*>(LabelledRealloc(object, 60, 16, kMemLabelDefault, 0, "", __LINE__));
    EXPECT_STREQ(OwnerName(moved), "ALLOC_DEFAULT");
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(moved[i], i);
    EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemLabelBaseObject)->Contains(object));
    LabelledFree(moved, kMemLabelDefault);
}

// The labels of each default allocator: a block's count, bytes and peak, and its record,
// come and go exactly with the block.
TEST(MemoryStartup, DefaultAllocatorLabelsCountTheirBlocksExactly)
{
    for (MemoryLabel label :
         {kMemLabelDefault, kMemLabelTempOverflow, kMemLabelBaseObject, kMemLabelTexture, kMemLabelProfiler}) {
        BaseAllocator* owner = GetMemoryManager().GetAllocator(label);
        const int32_t live = owner->GetNumberOfAllocations();
        const size_t bytes = owner->GetAllocatedMemorySize();
        void* ptr = LabelledMalloc(40, label, 16, "", __LINE__);
        EXPECT_TRUE(owner->Contains(ptr)) << label;
        EXPECT_EQ(owner->GetNumberOfAllocations(), live + 1) << label;
        EXPECT_EQ(owner->GetAllocatedMemorySize(), bytes + 40) << label;
        EXPECT_GE(owner->GetPeakAllocatedMemorySize(), bytes + 40) << label;
        LabelledFree(ptr, label);
        EXPECT_FALSE(owner->Contains(ptr)) << label;
        EXPECT_EQ(owner->GetNumberOfAllocations(), live) << label;
        EXPECT_EQ(owner->GetAllocatedMemorySize(), bytes) << label;
    }
}

// Operator new and delete after start-up: the new/delete allocator records what new hands
// out and delete takes it back; a pointer it never handed out (another allocator's block)
// goes to its owner. Then threads make blocks, and free each other's while they make and
// free their own.
TEST(MemoryStartup, OperatorNewAndDeleteGoThroughTheNewDeleteRecord)
{
    BaseAllocator* newDelete = GetMemoryManager().GetAllocator(kMemLabelNewDelete);
    ASSERT_STREQ(newDelete->GetName(), "IOS new_delete");
    int* object = new int(7);
    char* empty = new (std::nothrow) char[0];
    ASSERT_NE(empty, nullptr);
    for (const void* ptr : {static_cast<const void*>(object), static_cast<const void*>(empty)}) {
        EXPECT_TRUE(newDelete->Contains(ptr));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % 16, 0u);
        EXPECT_STREQ(OwnerName(ptr), "IOS new_delete");
    }
    delete object;
    delete[] empty;
    EXPECT_FALSE(newDelete->Contains(object));
    EXPECT_FALSE(newDelete->Contains(empty));

    BaseAllocator* defaults = GetMemoryManager().GetAllocator(kMemLabelDefault);
    const int32_t live = defaults->GetNumberOfAllocations();
    void* block = LabelledMalloc(48, kMemLabelDefault, 16, "", __LINE__);
    EXPECT_FALSE(newDelete->Contains(block));
    ::operator delete(block);
    EXPECT_FALSE(defaults->Contains(block));
    EXPECT_EQ(defaults->GetNumberOfAllocations(), live);

    constexpr int kThreads = 4;
    constexpr int kBlocks = 3000;
    std::vector<std::vector<int*>> made(kThreads);
    auto runThreads = [](const auto& body) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(body, t);
        for (std::thread& thread : threads)
            thread.join();
    };
    runThreads([&](int t) {
        for (int i = 0; i < kBlocks; ++i)
            made[t].push_back(new int(i));
    });
    std::atomic<int> foreign{0};
    runThreads([&](int t) {
        for (int i = 0; i < kBlocks; ++i) {
            int* own = new int(i);
            int* other = made[(t + 1) % kThreads][i];
            if (!newDelete->Contains(other) || *other != i)
                foreign++;
            delete other;
            delete own;
        }
    });
    // Counted before any assertion runs: nothing allocated since may reuse an address.
    int stillRecorded = 0;
    for (const std::vector<int*>& blocks : made)
        for (const int* ptr : blocks)
            stillRecorded += newDelete->Contains(ptr) ? 1 : 0;
    EXPECT_EQ(foreign.load(), 0);
    EXPECT_EQ(stillRecorded, 0);
}

// A request the system heap refuses, through a label of a default allocator: the report
// names the size, the label and the caller's line.
TEST(MemoryStartupDeathTest, RefusedDefaultAllocatorRequestIsReported)
{
    if (VORLA_ADDRESS_SANITIZER || VORLA_THREAD_SANITIZER)
        GTEST_SKIP() << "the sanitizers' heaps stop the process themselves on a request this large";
    EXPECT_DEATH(
        {
            StdoutToStderr();
            LabelledMalloc(size_t(1) << 61, kMemLabelBaseObject, 16, "", 321);
        },
        "Could not allocate memory: System out of memory!\nTrying to allocate: 2305843009213693952B with 16 "
        "alignment\\. MemoryLabel: BaseObject\nAllocation happend at: Line:321 in \nMemory overview\n");
}

TEST(MemoryStartup, TempLabelUsesTheThreadStackOrLabel3)
{
    if (VORLA_ADDRESS_SANITIZER)
        GTEST_SKIP() << "the address-sanitized build serves label 1 from the system heap";
    StackAllocator* stack = MainStack();
    ASSERT_NE(stack, nullptr);
    void* ptr = LabelledMalloc(256, kMemLabelTempAlloc, 16, "", __LINE__);
    EXPECT_TRUE(stack->InBlock(ptr));
    auto* grown = static_cast<char*>(LabelledRealloc(ptr, 512, 16, kMemLabelTempAlloc, 0, "", __LINE__));
    EXPECT_TRUE(stack->InBlock(grown));
    LabelledFree(grown, kMemLabelTempAlloc);
    EXPECT_EQ(stack->GetTop(), nullptr);

    // A thread without a stack allocator gets label 3 for label 1.
    std::thread plain([] {
        void* temp = LabelledMalloc(128, kMemLabelTempAlloc, 16, "", __LINE__);
        EXPECT_STREQ(OwnerName(temp), "ALLOC_DEFAULT");
        temp = LabelledRealloc(temp, 4096, 16, kMemLabelTempAlloc, 0, "", __LINE__);
        EXPECT_STREQ(OwnerName(temp), "ALLOC_DEFAULT");
        LabelledFree(temp, kMemLabelTempAlloc);
        EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemLabelDefault)->Contains(temp));
    });
    plain.join();

    // A thread that initialises its memory gets its own stack, with label 3 behind it.
    std::thread engine([] {
        MemoryManager& manager = GetMemoryManager();
        manager.ThreadInitialize(0x10000);
        StackAllocator* own = MainStack();
        ASSERT_NE(own, nullptr);
        void* temp = LabelledMalloc(128, kMemLabelTempAlloc, 16, "", __LINE__);
        EXPECT_TRUE(own->InBlock(temp));
        void* big = LabelledMalloc(0x20000, kMemLabelTempAlloc, 16, "", __LINE__);
        EXPECT_STREQ(OwnerName(big), "ALLOC_DEFAULT");
        LabelledFree(big, kMemLabelTempAlloc);
        LabelledFree(temp, kMemLabelTempAlloc);
        manager.ThreadCleanup();
        EXPECT_EQ(MainStack(), nullptr);
    });
    engine.join();
    EXPECT_EQ(MainStack(), stack);
}

TEST(MemoryStartup, MainStackGrowsAtFrameMaintenanceAfterAnOverflow)
{
    if (VORLA_ADDRESS_SANITIZER)
        GTEST_SKIP() << "the address-sanitized build serves label 1 from the system heap";
    StackAllocator* stack = MainStack();
    ASSERT_NE(stack, nullptr);
    size_t before = stack->GetBlockSize();
    void* big = LabelledMalloc(before + 300 * 1024, kMemLabelTempAlloc, 16, "", __LINE__);
    EXPECT_FALSE(stack->InBlock(big));
    EXPECT_GT(stack->GetOverflowBytes(), before); // served by label 2, the main thread's fallback
    LabelledFree(big, kMemLabelTempAlloc);
    GetMemoryManager().FrameMaintenance(false);
    EXPECT_GT(stack->GetBlockSize(), before + 300 * 1024);
    void* fits = LabelledMalloc(before + 300 * 1024, kMemLabelTempAlloc, 16, "", __LINE__);
    EXPECT_TRUE(stack->InBlock(fits));
    LabelledFree(fits, kMemLabelTempAlloc);
}

TEST(MemoryStartup, OverviewListsEveryAllocator)
{
    TempString text;
    GetMemoryManager().GetMemoryOverview(text);
    std::string overview = text.c_str();
    EXPECT_EQ(overview.rfind("Memory overview\n\n", 0), 0u);
    for (const char* name : {"[ ALLOC_DEFAULT ] used: ", "[ ALLOC_TEMP_JOB ] used: ", "[ IOS new_delete ] used: 0B",
                             "[ ALLOC_TEMP_THREAD ] used: "})
        EXPECT_NE(overview.find(name), std::string::npos) << name;
}

TEST(MemoryStartupDeathTest, OutOfMemoryReportHasTheExactText)
{
    EXPECT_DEATH(
        {
            StdoutToStderr();
            RefusingAllocator refusing;
            MemoryLabel label = GetMemoryManager().RegisterCustomAllocator(&refusing);
            LabelledMalloc(1234, label, 64, "", 99);
        },
        "Could not allocate memory: System out of memory!\nTrying to allocate: 1234B with 64 alignment\\. "
        "MemoryLabel: Custom\nAllocation happend at: Line:99 in \nMemory overview\n\n"
        "\\[ ALLOC_DEFAULT \\] used: [0-9]+B \\| peak: [0-9]+B \\| reserved: [0-9]+B \n"
        "\\[ ALLOC_TEMP_JOB \\] used: ");
    // With option bit 0 the same failure is a quiet null.
    RefusingAllocator refusing;
    MemoryLabel label = GetMemoryManager().RegisterCustomAllocator(&refusing);
    EXPECT_EQ(LabelledMallocWithOptions(1234, 64, label, kAllocateOptionReturnNullIfOutOfMemory, "", 1), nullptr);
    EXPECT_EQ(refusing.calls, 1);
    GetMemoryManager().UnregisterCustomAllocator(label);
}

TEST(MemoryStartupDeathTest, CleanupRoutesEverythingBackToTheFallbackHeap)
{
    EXPECT_EXIT(
        {
            MemoryManager& manager = GetMemoryManager();
            void* before = LabelledMalloc(32, kMemLabelDefault, 16, "", __LINE__);
            char* volatile object = new char[1 << 22];
            object[0] = 1;
            CleanupMemory();
            if (manager.AreAllocatorsInitialized() || manager.GetAllocatorCount() != 0 ||
                manager.GetAllocator(kMemLabelDefault) != manager.GetFallbackAllocator())
                std::_Exit(1);
            LabelledFree(before, kMemLabelDefault); // owned by no remaining allocator: ignored
        // A C++ object made before the shut-down and deleted after it goes back to
        // the system heap (its 4 MB were a mapping of their own).
#if !VORLA_ADDRESS_SANITIZER && !VORLA_THREAD_SANITIZER
            const size_t mapped = mallinfo2().hblkhd;
            delete[] object;
            if (mallinfo2().hblkhd + (1u << 22) > mapped)
                std::_Exit(3);
#else
            delete[] object;
#endif
            void* after = LabelledMalloc(32, kMemLabelTempAlloc, 16, "", __LINE__);
            if (!manager.GetFallbackAllocator()->Contains(after))
                std::_Exit(2);
            LabelledFree(after, kMemLabelTempAlloc);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// Engine threads free their temporary blocks in random order while another thread reads
// the totals: every read is within what the threads can hold, and once they have
// stopped the totals are exactly those of the blocks still held.
TEST(MemoryStartup, RandomOrderTemporaryFreesOnThreadsKeepExactTotals)
{
    if (VORLA_ADDRESS_SANITIZER)
        GTEST_SKIP() << "the address-sanitized build serves label 1 from the system heap";
    BaseAllocator* temp = GetMemoryManager().GetTempAllocator();
    ASSERT_NE(temp, nullptr);
    constexpr int kThreads = 4;
    constexpr int kBlocks = 200;
    constexpr size_t kMaxSize = 300;
    constexpr size_t kStackSize = 0x20000; // holds kBlocks blocks of kMaxSize
    const size_t mainBytes = temp->GetAllocatedMemorySize();
    const size_t mainBookKeeping = temp->GetBookKeepingMemorySize();
    std::atomic<int> phase{0};
    std::atomic<int> arrived{0};
    std::atomic<size_t> heldBytes{0};
    std::atomic<size_t> heldBookKeeping{0};
    auto waitFor = [&](int value) {
        while (phase.load() < value)
            std::this_thread::yield();
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            GetMemoryManager().ThreadInitialize(kStackSize);
            StackAllocator* own = MainStack();
            std::mt19937 random(100 + t);
            std::vector<std::pair<char*, size_t>> kept;
            for (int round = 0; round < 30; ++round) {
                std::vector<std::pair<char*, size_t>> blocks;
                for (int i = 0; i < kBlocks; ++i) {
                    size_t size = 1 + random() % kMaxSize;
                    auto* ptr = static_cast<char*>(VORLA_MALLOC(kMemLabelTempAlloc, size));
                    EXPECT_TRUE(own->InBlock(ptr));
                    std::memset(ptr, t, size);
                    blocks.push_back({ptr, size});
                }
                std::shuffle(blocks.begin(), blocks.end(), random);
                // The last round keeps a few blocks, the others free all.
                const size_t keep = round == 29 ? 1 + random() % 10 : 0;
                for (size_t i = keep; i < blocks.size(); ++i) {
                    EXPECT_EQ(blocks[i].first[blocks[i].second - 1], static_cast<char>(t));
                    VORLA_FREE(kMemLabelTempAlloc, blocks[i].first);
                }
                kept.assign(blocks.begin(), blocks.begin() + static_cast<ptrdiff_t>(keep));
                if (round < 29) {
                    EXPECT_EQ(own->GetTop(), nullptr);
                    VORLA_FREE(kMemLabelTempAlloc, nullptr); // nothing, with the top null
                    EXPECT_EQ(own->GetNumberOfAllocations(), 0);
                }
            }
            size_t bytes = 0;
            for (auto& block : kept)
                bytes += block.second;
            EXPECT_EQ(own->GetNumberOfAllocations(), static_cast<int32_t>(kept.size()));
            EXPECT_EQ(own->GetAllocatedMemorySize(), bytes);
            heldBytes += bytes;
            heldBookKeeping += 16 * kept.size();
            arrived++;
            waitFor(1);
            for (auto& block : kept)
                VORLA_FREE(kMemLabelTempAlloc, block.first);
            EXPECT_EQ(own->GetTop(), nullptr);
            arrived++;
            waitFor(2);
            GetMemoryManager().ThreadCleanup();
        });
    // While they run, every read stays within what the threads can hold.
    bool within = true;
    while (arrived.load() < kThreads) {
        size_t bytes = temp->GetAllocatedMemorySize();
        within = within && bytes >= mainBytes && bytes - mainBytes <= kThreads * kBlocks * kMaxSize;
    }
    EXPECT_TRUE(within);
    EXPECT_EQ(temp->GetAllocatedMemorySize(), mainBytes + heldBytes.load());
    EXPECT_EQ(temp->GetBookKeepingMemorySize(), mainBookKeeping + heldBookKeeping.load());
    phase = 1;
    while (arrived.load() < 2 * kThreads)
        std::this_thread::yield();
    EXPECT_EQ(temp->GetAllocatedMemorySize(), mainBytes);
    EXPECT_EQ(temp->GetBookKeepingMemorySize(), mainBookKeeping);
    phase = 2;
    for (std::thread& thread : threads)
        thread.join();
}

// Threads create and free their per-thread stacks while another asks for the memory
// overview, as an out-of-memory report on one thread does while others exit.
TEST(MemoryStartup, OverviewWhileThreadsFreeTheirStacks)
{
    MemoryManager& manager = GetMemoryManager();
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!stop.load()) {
                manager.ThreadInitialize(0x8000);
                void* ptr = LabelledMalloc(256, kMemLabelTempAlloc, 16, "", __LINE__);
                LabelledFree(ptr, kMemLabelTempAlloc);
                manager.ThreadCleanup();
            }
        });
    size_t longest = 0;
    for (int i = 0; i < 2000; ++i) {
        BasicEngineString<kMemLabelTempAlloc> text;
        manager.GetMemoryOverview(text);
        longest = std::max(longest, text.size());
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(longest, 0u);
}
