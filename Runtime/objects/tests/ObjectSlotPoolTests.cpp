#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/ObjectSlotPool.h"
#include "Runtime/objects/lifecycle/BatchDelete.h"
#include "Runtime/testing/LogCapture.h"

namespace {

// An odd size: slots are rounded up to the alignment.
constexpr size_t kObjectBytes = 200;
constexpr size_t kAlignment = 64;
constexpr MemoryLabel kLabel = kMemLabelBaseObject;

uintptr_t Address(const void* memory)
{
    return reinterpret_cast<uintptr_t>(memory);
}

struct AllocatorState
{
    int32_t allocations;
    size_t bytes;
    bool operator==(const AllocatorState&) const = default;
};

AllocatorState LabelState()
{
    const BaseAllocator* allocator = GetMemoryManager().GetAllocator(kLabel);
    return AllocatorState{allocator->GetNumberOfAllocations(), allocator->GetAllocatedMemorySize()};
}

std::vector<void*> Take(ObjectSlotPool& pool, size_t count)
{
    std::vector<void*> slots;
    for (size_t i = 0; i < count; ++i)
        slots.push_back(pool.Allocate(kObjectBytes, kLabel));
    return slots;
}

void GiveBack(ObjectSlotPool& pool, std::vector<void*>& slots)
{
    for (void* slot : slots)
        pool.Free(slot, kLabel);
    slots.clear();
}

} // namespace

TEST(ObjectSlotPool, SlotsComeInTurnOneSlotApartAlignedAndAllStorageGoesBackWithTheLast)
{
    // The deletion thread frees objects of the label: stopped, so that only the pool
    // changes the label's counts.
    CleanupBatchDelete();
    ObjectSlotPool pool(kObjectBytes, kAlignment, kLabel, "Probe");
    const size_t count = 3 * ObjectSlotPool::kDefaultSlotsPerChunk + 5;
    // A first round, after which the label's allocator has what it keeps for itself.
    std::vector<void*> slots = Take(pool, count);
    GiveBack(pool, slots);
    const AllocatorState start = LabelState();
    slots = Take(pool, count);

    const ObjectSlotPool::Counts counts = pool.GetCounts();
    EXPECT_EQ(counts.objects, count);
    EXPECT_EQ(counts.chunks, 4u);
    // Within a chunk each slot follows the one before; only the steps into a new chunk
    // break the stride.
    const size_t stride = 256; // 200 rounded up to 64
    size_t breaks = 0;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(Address(slots[i]) % kAlignment, 0u);
        if (i > 0)
            breaks += Address(slots[i]) - Address(slots[i - 1]) != stride;
        if (i % ObjectSlotPool::kDefaultSlotsPerChunk != 0) {
            EXPECT_EQ(Address(slots[i]) - Address(slots[i - 1]), stride) << i;
        }
    }
    EXPECT_LE(breaks, 3u);
    // The slots are usable memory of their full size.
    for (void* slot : slots)
        std::memset(slot, 0xab, kObjectBytes);

    GiveBack(pool, slots);
    EXPECT_EQ(pool.GetCounts().chunks, 0u);
    EXPECT_EQ(pool.GetCounts().objects, 0u);
    EXPECT_EQ(LabelState(), start);
    InitializeBatchDelete();
}

TEST(ObjectSlotPool, TheLowestFreeSlotsAreTakenFirstAndAChunkStaysWhileItHasObjects)
{
    ObjectSlotPool pool(kObjectBytes, kAlignment, kLabel, "Probe");
    std::vector<void*> slots = Take(pool, 2 * ObjectSlotPool::kDefaultSlotsPerChunk);
    std::set<uintptr_t> freed;
    std::vector<void*> kept;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (i % 3 == 0) {
            freed.insert(Address(slots[i]));
            pool.Free(slots[i], kLabel);
        } else {
            kept.push_back(slots[i]);
        }
    }
    EXPECT_EQ(pool.GetCounts().chunks, 2u);
    // Taken again in ascending order: a walk in making order still goes up in memory.
    std::vector<void*> again = Take(pool, freed.size());
    std::vector<uintptr_t> taken;
    for (void* slot : again)
        taken.push_back(Address(slot));
    EXPECT_EQ(std::set<uintptr_t>(taken.begin(), taken.end()), freed);
    EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
    EXPECT_EQ(pool.GetCounts().chunks, 2u);
    GiveBack(pool, kept);
    GiveBack(pool, again);
    EXPECT_EQ(pool.GetCounts().chunks, 0u);
}

TEST(ObjectSlotPool, OtherSizesAndLabelsComeFromTheHeapAndAFreeOfAFreeSlotIsReported)
{
    ObjectSlotPool pool(kObjectBytes, kAlignment, kLabel, "Probe");
    void* larger = pool.Allocate(kObjectBytes + 100, kLabel);
    void* otherLabel = pool.Allocate(kObjectBytes, kMemLabelDefault);
    ASSERT_NE(larger, nullptr);
    ASSERT_NE(otherLabel, nullptr);
    EXPECT_EQ(pool.GetCounts().objects, 0u);
    EXPECT_EQ(Address(larger) % kAlignment, 0u);
    EXPECT_EQ(GetMemoryManager().GetAllocatorContainingPtr(otherLabel),
              GetMemoryManager().GetAllocator(kMemLabelDefault));
    pool.Free(larger, kLabel);
    pool.Free(otherLabel, kMemLabelDefault);

    void* first = pool.Allocate(kObjectBytes, kLabel);
    void* second = pool.Allocate(kObjectBytes, kLabel);
    pool.Free(first, kLabel);
    {
        LogCapture capture(LogCapture::kConsoleSilenced);
        pool.Free(first, kLabel);
        pool.Free(static_cast<char*>(second) + 8, kLabel);
        EXPECT_EQ(capture.Count("The storage of a Probe was freed that is not in use"), 2);
        // Memory of no chunk and no heap (here the stack) is reported, not handed to a heap.
        alignas(64) unsigned char elsewhere[256];
        pool.Free(elsewhere, kLabel);
        EXPECT_EQ(capture.Count("The storage of a Probe was freed that no chunk and no heap holds"), 1);
    }
    // Neither report changed what is in use: the chunk stays for the second slot.
    EXPECT_EQ(pool.GetCounts().objects, 1u);
    EXPECT_EQ(pool.GetCounts().chunks, 1u);
    pool.Free(second, kLabel);
    EXPECT_EQ(pool.GetCounts().chunks, 0u);
}
