#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/foundation/memory/Tlsf.h"

namespace {
struct WalkedBlock
{
    void* ptr;
    size_t size;
    bool used;
};

std::vector<WalkedBlock> Walk(tlsf_t tlsf)
{
    std::vector<WalkedBlock> blocks;
    tlsf_walk_pool(
        tlsf,
        [](void* ptr, size_t size, int used, void* user) {
            static_cast<std::vector<WalkedBlock>*>(user)->push_back({ptr, size, used != 0});
        },
        &blocks);
    return blocks;
}

class TlsfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Memory.assign(64 * 1024, 0);
        m_Tlsf = tlsf_create(m_Memory.data(), m_Memory.size());
        ASSERT_NE(m_Tlsf, nullptr);
    }

    std::vector<char> m_Memory;
    tlsf_t m_Tlsf = nullptr;
};
} // namespace

TEST(Tlsf, CreateRefusesPoolsBelowTheMinimum)
{
    alignas(16) static char memory[8192];
    testing::internal::CaptureStdout();
    EXPECT_EQ(tlsf_create(memory, kTlsfMinimumPoolBytes - 1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "tlsf_create: Pool size must be at least 6576 bytes.\n");

    tlsf_t tlsf = tlsf_create(memory, kTlsfMinimumPoolBytes);
    ASSERT_NE(tlsf, nullptr);
    std::vector<WalkedBlock> blocks = Walk(tlsf);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, 24u);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_EQ(tlsf_check(tlsf), 0);
}

TEST_F(TlsfTest, RequestsRoundToTheGranularityWithAMinimum)
{
    struct Case
    {
        size_t request;
        size_t block;
    } cases[] = {{1, 24}, {24, 24}, {25, 32}, {100, 104}};
    for (const Case& c : cases) {
        void* ptr = tlsf_memalign(m_Tlsf, 8, c.request);
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(tlsf_block_size(ptr), c.block) << c.request;
        tlsf_free(m_Tlsf, ptr);
    }
    EXPECT_EQ(tlsf_memalign(m_Tlsf, 8, 0), nullptr);
    EXPECT_EQ(tlsf_memalign(m_Tlsf, 8, size_t(1) << 32), nullptr);
    EXPECT_EQ(tlsf_memalign(m_Tlsf, 8, 1 << 20), nullptr); // larger than the pool
    EXPECT_EQ(tlsf_block_size(nullptr), 0u);
    EXPECT_EQ(tlsf_check(m_Tlsf), 0);
}

TEST_F(TlsfTest, LargeAlignmentSplitsOffTheLeadingGap)
{
    // Move the next free block off a 64-byte boundary first.
    void* first = tlsf_memalign(m_Tlsf, 8, 40);
    for (size_t align : {16u, 64u, 256u, 4096u}) {
        void* ptr = tlsf_memalign(m_Tlsf, align, 100);
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % align, 0u) << align;
        EXPECT_GE(tlsf_block_size(ptr), 100u);
        // Every gap in front of an aligned block is a free block of its own.
        for (const WalkedBlock& block : Walk(m_Tlsf))
            EXPECT_GE(block.size, 24u);
        tlsf_free(m_Tlsf, ptr);
    }
    tlsf_free(m_Tlsf, first);
    EXPECT_EQ(Walk(m_Tlsf).size(), 1u);
    EXPECT_EQ(tlsf_check(m_Tlsf), 0);
}

TEST_F(TlsfTest, AlignedRequestsPackWithoutGaps)
{
    // Blocks for 16-byte alignment keep the next block aligned, so a run of them has
    // no free gaps between them and each one's pointer is aligned.
    std::mt19937 random(99);
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) {
        size_t size = 1 + random() % 300;
        void* ptr = tlsf_memalign(m_Tlsf, 16, size);
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % 16, 0u);
        EXPECT_GE(tlsf_block_size(ptr), size);
        EXPECT_LE(tlsf_block_size(ptr), size + 31);
        blocks.push_back(ptr);
    }
    std::vector<WalkedBlock> walked = Walk(m_Tlsf);
    ASSERT_EQ(walked.size(), blocks.size() + 1);
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_TRUE(walked[i].used);
        EXPECT_EQ(walked[i].ptr, blocks[i]);
    }
    EXPECT_FALSE(walked.back().used);
    // Freed in random order and taken again, they come back aligned and merge to one.
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (size_t i = 0; i < blocks.size(); i += 2)
        tlsf_free(m_Tlsf, blocks[i]);
    for (size_t i = 0; i < blocks.size(); i += 2) {
        blocks[i] = tlsf_memalign(m_Tlsf, 16, 1 + random() % 300);
        ASSERT_NE(blocks[i], nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % 16, 0u);
    }
    EXPECT_EQ(tlsf_check(m_Tlsf), 0);
    for (void* ptr : blocks)
        tlsf_free(m_Tlsf, ptr);
    EXPECT_EQ(Walk(m_Tlsf).size(), 1u);
    EXPECT_EQ(tlsf_check(m_Tlsf), 0);
}

TEST_F(TlsfTest, FreeingAdjacentBlocksInAnyOrderMergesThem)
{
    int order[3] = {0, 1, 2};
    do {
        void* blocks[3];
        for (void*& block : blocks)
            block = tlsf_memalign(m_Tlsf, 8, 64);
        for (int index : order)
            tlsf_free(m_Tlsf, blocks[index]);
        std::vector<WalkedBlock> walked = Walk(m_Tlsf);
        ASSERT_EQ(walked.size(), 1u);
        EXPECT_FALSE(walked[0].used);
        EXPECT_EQ(tlsf_check(m_Tlsf), 0);
    } while (std::next_permutation(order, order + 3));
}

TEST_F(TlsfTest, ReallocGrowsInPlaceIntoAFreeNeighbourAndMovesOtherwise)
{
    void* a = tlsf_memalign(m_Tlsf, 8, 64);
    std::memset(a, 0x5A, 64);
    // The free rest of the pool follows a: growing stays in place.
    void* grown = tlsf_realloc(m_Tlsf, a, 8, 256);
    EXPECT_EQ(grown, a);
    EXPECT_GE(tlsf_block_size(grown), 256u);

    // Shrinking splits the surplus off and keeps the contents.
    void* shrunk = tlsf_realloc(m_Tlsf, grown, 8, 32);
    EXPECT_EQ(shrunk, a);
    EXPECT_EQ(tlsf_block_size(shrunk), 32u);

    // With a used neighbour the block moves; the contents come along.
    void* neighbour = tlsf_memalign(m_Tlsf, 8, 64);
    void* moved = tlsf_realloc(m_Tlsf, shrunk, 8, 512);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(moved)[i], 0x5A);

    // An impossible size leaves the block as it was.
    EXPECT_EQ(tlsf_realloc(m_Tlsf, moved, 8, 1 << 20), nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(moved)[0], 0x5A);
    EXPECT_EQ(tlsf_realloc(m_Tlsf, moved, 8, 0), nullptr);
    tlsf_free(m_Tlsf, neighbour);
    EXPECT_EQ(Walk(m_Tlsf).size(), 1u);
    EXPECT_EQ(tlsf_check(m_Tlsf), 0);
}

TEST_F(TlsfTest, RandomWorkloadKeepsTheHeapConsistent)
{
    std::mt19937 random(1234);
    struct Live
    {
        unsigned char* ptr;
        size_t size;
        unsigned char fill;
    };
    std::vector<Live> live;
    for (int step = 0; step < 4000; ++step) {
        int action = static_cast<int>(random() % 10);
        if (action < 5 || live.empty()) {
            size_t size = 1 + random() % 700;
            size_t align = size_t(8) << (random() % 4);
            auto* ptr = static_cast<unsigned char*>(tlsf_memalign(m_Tlsf, align, size));
            if (ptr == nullptr)
                continue;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(ptr) % align, 0u);
            unsigned char fill = static_cast<unsigned char>(random());
            std::memset(ptr, fill, size);
            live.push_back({ptr, size, fill});
        } else {
            size_t index = random() % live.size();
            Live entry = live[index];
            for (size_t i = 0; i < entry.size; ++i)
                ASSERT_EQ(entry.ptr[i], entry.fill);
            if (action < 8) {
                tlsf_free(m_Tlsf, entry.ptr);
                live.erase(live.begin() + static_cast<ptrdiff_t>(index));
            } else {
                size_t size = 1 + random() % 900;
                auto* ptr = static_cast<unsigned char*>(tlsf_realloc(m_Tlsf, entry.ptr, 8, size));
                if (ptr == nullptr)
                    continue;
                size_t kept = std::min(size, entry.size);
                for (size_t i = 0; i < kept; ++i)
                    ASSERT_EQ(ptr[i], entry.fill);
                std::memset(ptr, entry.fill, size);
                live[index] = {ptr, size, entry.fill};
            }
        }
        if (step % 500 == 0) {
            ASSERT_EQ(tlsf_check(m_Tlsf), 0) << step;
        }
    }
    for (const Live& entry : live)
        tlsf_free(m_Tlsf, entry.ptr);
    EXPECT_EQ(tlsf_check(m_Tlsf), 0);
    EXPECT_EQ(Walk(m_Tlsf).size(), 1u);
}
