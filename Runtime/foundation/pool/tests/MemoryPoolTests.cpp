#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/pool/MemoryPool.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {
class MemoryPoolTest : public ::testing::Test
{
protected:
    // The errors reported since the test began.
    std::vector<std::string> Errors() const { return m_Log.MessagesOf(kLogTypeError); }

    LogCapture m_Log;
};

TEST_F(MemoryPoolTest, SizesAreRaisedAndRounded)
{
    struct Case
    {
        int32_t block, bubble;
        int32_t expectBlock, expectBubble, expectPerBubble;
    } cases[] = {
        {4, 1000, 8, 4096, 512},     // a free block must hold the link
        {16, 1000, 16, 4096, 256},   //
        {16, 4097, 16, 8192, 512},   //
        {328, 3600, 328, 4096, 12},  // the terrain renderer pool
        {5000, 4096, 5000, 8192, 1}, // a bubble always holds at least one block
    };
    for (const Case& c : cases) {
        MemoryPool pool(c.block, c.bubble, kMemLabelDefault);
        EXPECT_EQ(pool.GetBlockSize(), c.expectBlock) << c.block;
        EXPECT_EQ(pool.GetBubbleSize(), c.expectBubble) << c.block;
        EXPECT_EQ(pool.GetBlocksPerBubble(), c.expectPerBubble) << c.block;
        EXPECT_EQ(pool.GetBubbleCount(), 0u);
    }
}

TEST_F(MemoryPoolTest, BlocksComeInAddressOrderAndAreReusedLastFreedFirst)
{
    MemoryPool pool(4, 1000, kMemLabelDefault);
    char* first = static_cast<char*>(pool.Allocate());
    char* second = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(second - first, 8);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);

    pool.Deallocate(first);
    pool.Deallocate(second);
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(), second);
    EXPECT_EQ(pool.Allocate(8), first);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MemoryPoolTest, ExhaustedBubbleAddsAnotherAndBlocksStayDistinct)
{
    MemoryPool pool(16, 1000, kMemLabelDefault, 64);
    std::set<void*> blocks;
    for (int i = 0; i < 256 * 2 + 1; ++i) {
        void* block = pool.Allocate();
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xAB, 16); // a block overlapping another would corrupt the free list
        EXPECT_TRUE(blocks.insert(block).second);
    }
    EXPECT_EQ(pool.GetBubbleCount(), 3u);
    for (void* block : blocks)
        pool.Deallocate(block);
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(blocks.count(pool.Allocate()), 1u);
    EXPECT_EQ(pool.GetBubbleCount(), 3u);
}

TEST_F(MemoryPoolTest, OversizedRequestIsRefused)
{
    MemoryPool pool(16, 4096, kMemLabelDefault);
    EXPECT_EQ(pool.Allocate(17), nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "requested larger amount than block size! requested: 17, blocksize: 16");
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
}

TEST_F(MemoryPoolTest, RegistryDestroysRegisteredPoolsAtShutDown)
{
    InitializeMemoryPoolRegistry();
    MemoryPool* pool = VorlaNew<MemoryPool>(kMemLabelPoolAlloc, 32, 4096, kMemLabelDefault, 16);
    ASSERT_NE(pool->Allocate(), nullptr);
    RegisterMemoryPool(pool);
    RegisterMemoryPool(nullptr);
    CleanupMemoryPoolRegistry(); // frees the pool and its bubble (checked under the sanitizers)
    CleanupMemoryPoolRegistry();

    // Registration after shut-down brings the registry back rather than losing the pool.
    RegisterMemoryPool(VorlaNew<MemoryPool>(kMemLabelPoolAlloc, 8, 4096, kMemLabelDefault, 16));
    CleanupMemoryPoolRegistry();
}
} // namespace
