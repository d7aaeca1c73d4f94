// Under the address sanitizer every engine block is a system-heap block: an overflow
// past a labelled block and a read of a freed one are reported, before start-up (the
// fallback heap) and after it (the labels' allocators, temporary labels included).
#include <gtest/gtest.h>

#include <cstddef>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/Sanitizers.h"

#if VORLA_ADDRESS_SANITIZER
namespace {
struct Request
{
    MemoryLabel label;
    size_t size;
    size_t align;
};

// Writes the byte just past a fresh block.
void WritePastTheEnd(const Request& request)
{
    volatile char* volatile block =
        static_cast<volatile char*>(LabelledMalloc(request.size, request.label, request.align, "", 0));
    block[request.size] = 1;
}

// Reads the first byte of a freed block.
int ReadAfterFree(const Request& request)
{
    volatile char* volatile block =
        static_cast<volatile char*>(LabelledMalloc(request.size, request.label, request.align, "", 0));
    block[0] = 7;
    LabelledFree(const_cast<char*>(block), request.label);
    return block[0];
}

// Labels and alignments of the general allocator, the temporary labels and the slack of
// over-aligned requests.
const Request kRequests[] = {{kMemLabelDefault, 24, 16},   {kMemLabelBaseObject, 100, 16},
                             {kMemLabelTexture, 64, 64},   {kMemLabelNewDelete, 7, 16},
                             {kMemLabelTempAlloc, 40, 16}, {kMemLabelTempJobAlloc, 33, 16},
                             {kMemLabelDefault, 1000, 256}};

void ExpectEveryRequestReported()
{
    for (const Request& request : kRequests) {
        // Past the system block's end, or into the poisoned slack of an over-aligned one.
        EXPECT_DEATH(WritePastTheEnd(request), "heap-buffer-overflow|use-after-poison")
            << request.label << " " << request.align;
        EXPECT_DEATH(ReadAfterFree(request), "heap-use-after-free") << request.label << " " << request.align;
    }
    EXPECT_DEATH(
        {
            volatile char* volatile object = new char[10];
            object[10] = 1;
        },
        "heap-buffer-overflow");
}
} // namespace

TEST(MemoryManagerDeathTest, SanitizerSeesOverflowsAndFreedBlocksOfTheFallbackHeap)
{
    if (GetMemoryManager().AreAllocatorsInitialized())
        GTEST_SKIP() << "runs before start-up";
    ExpectEveryRequestReported();
}

// The same after start-up, begun in each child, so that the program's default run
// covers the labels' allocators too.
TEST(MemoryManagerDeathTest, SanitizerSeesOverflowsAndFreedBlocksAfterStartUpInAChild)
{
    if (GetMemoryManager().AreAllocatorsInitialized())
        GTEST_SKIP() << "runs before start-up";
    for (const Request& request : kRequests) {
        EXPECT_DEATH(
            {
                InitializeMemory();
                WritePastTheEnd(request);
            },
            "heap-buffer-overflow|use-after-poison")
            << request.label << " " << request.align;
        EXPECT_DEATH(
            {
                InitializeMemory();
                ReadAfterFree(request);
            },
            "heap-use-after-free")
            << request.label << " " << request.align;
    }
}

TEST(MemoryStartupDeathTest, SanitizerSeesOverflowsAndFreedBlocksOfEveryLabel)
{
    if (!GetMemoryManager().AreAllocatorsInitialized())
        GTEST_SKIP() << "runs after start-up (--started)";
    ExpectEveryRequestReported();
}
#endif
