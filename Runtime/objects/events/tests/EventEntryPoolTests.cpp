#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/foundation/pool/MemoryPool.h"
#include "Runtime/objects/events/EventEntryPool.h"

namespace {

TEST(EventEntryPool, ExistsFromStartUpWithThirtyTwoByteBlocksInPageBubbles)
{
    MemoryPool* pool = GetEventEntryPool();
    ASSERT_NE(nullptr, pool);
    EXPECT_EQ(32, pool->GetBlockSize());
    EXPECT_EQ(4096, pool->GetBubbleSize());
    EXPECT_EQ(128, pool->GetBlocksPerBubble());
}

TEST(EventEntryPool, FreedBlocksReturnToThePoolAndAreHandedOutAgain)
{
    void* first = AllocateEventEntryBlock();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first) % 16);
    FreeEventEntryBlock(first);
    EXPECT_EQ(first, AllocateEventEntryBlock()); // the freed block is the next one out
    FreeEventEntryBlock(first);
    FreeEventEntryBlock(nullptr);

    // More blocks than a bubble holds: the pool grows by another bubble, and every block
    // freed comes back rather than new memory.
    MemoryPool* pool = GetEventEntryPool();
    const size_t bubbles = pool->GetBubbleCount();
    std::vector<void*> blocks;
    for (int i = 0; i < 200; ++i)
        blocks.push_back(AllocateEventEntryBlock());
    EXPECT_EQ(200u, std::set<void*>(blocks.begin(), blocks.end()).size());
    const size_t grown = pool->GetBubbleCount();
    EXPECT_GT(grown, bubbles);
    for (void* block : blocks)
        FreeEventEntryBlock(block);
    for (int i = 0; i < 200; ++i)
        blocks[i] = AllocateEventEntryBlock();
    EXPECT_EQ(grown, pool->GetBubbleCount());
    for (void* block : blocks)
        FreeEventEntryBlock(block);
}

} // namespace
