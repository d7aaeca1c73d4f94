#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/foundation/memory/VorlaDefaultAllocatorImpl.h"

namespace {
// A system heap that records what it is asked for and can hand out blocks 8 bytes past
// a 16-byte boundary (as a heap with 8-byte alignment may), to show that the layout never
// depends on the heap's alignment.
struct RecordingHeap
{
    static inline size_t s_LastRequest = 0;
    static inline int s_Requests = 0;
    static inline bool s_EightPastSixteen = false;

    static void* Malloc(size_t size)
    {
        s_LastRequest = size;
        s_Requests++;
        // 16 bytes in front keep the real block's address for Free.
        char* real = static_cast<char*>(std::malloc(size + 32));
        if (real == nullptr)
            return nullptr;
        char* block = real + 16 + (s_EightPastSixteen ? 8 : 0);
        std::memcpy(block - 8, &real, sizeof(real));
        return block;
    }
    static void Free(void* block)
    {
        if (block == nullptr)
            return;
        char* real;
        std::memcpy(&real, static_cast<char*>(block) - 8, sizeof(real));
        std::free(real);
    }
};
} // namespace
template class VorlaDefaultAllocator<RecordingHeap>;

namespace {
typedef VorlaDefaultAllocator<RecordingHeap> Allocator;

uint64_t HeaderOf(const void* user)
{
    uint64_t header;
    std::memcpy(&header, static_cast<const char*>(user) - 8, sizeof(header));
    return header;
}

uint32_t PaddingLengthOf(const void* user)
{
    uint32_t length;
    std::memcpy(&length, static_cast<const char*>(user) - 12, sizeof(length));
    return length;
}

// An alignment the heap's blocks already have asks for the size, the header and the fixed
// padding only; others keep the slack of align - 1 bytes. Every block has the same layout
// either way: the first aligned address from block + 8 on, the header before it, and the
// filler with its length when there is padding.
TEST(VorlaDefaultAllocator, SystemRequestCarriesSlackOnlyWhenTheHeapsAlignmentFallsShort)
{
    struct Case
    {
        size_t align;
        bool eightPastSixteen;
        size_t request;   // of the last system request for 100 bytes
        int requests;     // system requests made
        uint32_t padding; // bytes between the block and the header (kAny: by address)
    };
    constexpr uint32_t kAny = UINT32_MAX;
    const Case cases[] = {
        {16, false, 100 + 8 + 8, 1, 8},
        {8, false, 100 + 8, 1, 0},
        {1, false, 100 + 8, 1, 0},
        {32, false, 100 + 31 + 8, 1, kAny},
        // Room for a padding of 1-3 bytes to move on by whole alignments.
        {3, false, 100 + 2 + 8 + 4, 1, kAny},
        {6, false, 100 + 5 + 8 + 4, 1, kAny},
        // A block the heap did not align is given back and asked for again with slack.
        {16, true, 100 + 15 + 8, 2, 0},
        {8, true, 100 + 8, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "align " << c.align << (c.eightPastSixteen ? ", 8 past 16" : ""));
        RecordingHeap::s_EightPastSixteen = c.eightPastSixteen;
        RecordingHeap::s_Requests = 0;
        Allocator allocator("TEST_DEFAULT");
        auto* user = static_cast<unsigned char*>(allocator.Allocate(100, c.align));
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(RecordingHeap::s_LastRequest, c.request);
        EXPECT_EQ(RecordingHeap::s_Requests, c.requests);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(user) % c.align, 0u);
        EXPECT_EQ(HeaderOf(user) >> 1, 100u);
        if (c.padding != kAny) {
            EXPECT_EQ(HeaderOf(user) & 1, c.padding != 0 ? 1u : 0u);
        }
        // A padding always holds its length (the heap's own bytes before the block stay
        // untouched, as Free finds them).
        if ((HeaderOf(user) & 1) != 0) {
            EXPECT_GE(PaddingLengthOf(user), 4u);
        }
        if (c.padding != kAny && c.padding != 0) {
            EXPECT_EQ(PaddingLengthOf(user), c.padding);
            for (uint32_t i = 0; i + 4 < c.padding; ++i)
                EXPECT_EQ(user[-8 - static_cast<int>(c.padding) + static_cast<int>(i)], 0xAA) << i;
        }
        std::memset(user, 0x5C, 100);
        EXPECT_TRUE(allocator.Contains(user));
        EXPECT_EQ(allocator.GetPtrSize(user), 100u);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 100u);
        allocator.Deallocate(user);
        EXPECT_FALSE(allocator.Contains(user));
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    }
    RecordingHeap::s_EightPastSixteen = false;
}
} // namespace
