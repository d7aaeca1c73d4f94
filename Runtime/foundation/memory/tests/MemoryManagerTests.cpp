// The memory manager before start-up: every label is served by the fallback heap.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <set>

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/memory/tests/MemoryTestSupport.h"
#include "Runtime/foundation/utility/CommandLine.h"

namespace {
// Registers an allocator in a custom slot for the length of a test.
class CustomLabel
{
public:
    explicit CustomLabel(BaseAllocator& allocator) : m_Label(GetMemoryManager().RegisterCustomAllocator(&allocator)) {}
    ~CustomLabel() { GetMemoryManager().UnregisterCustomAllocator(m_Label); }
    MemoryLabel Get() const { return m_Label; }

private:
    MemoryLabel m_Label;
};
} // namespace

TEST(MemoryManager, StartsOnTheFallbackHeap)
{
    MemoryManager& manager = GetMemoryManager();
    EXPECT_FALSE(manager.AreAllocatorsInitialized());
    EXPECT_STREQ(manager.GetFallbackAllocator()->GetName(), "ALLOC_FALLBACK");
    for (MemoryLabel label : {kMemLabelTempAlloc, kMemLabelDefault, kMemLabelNewDelete, kMemLabelAssetReference})
        EXPECT_EQ(manager.GetAllocator(label), manager.GetFallbackAllocator()) << label;
    EXPECT_EQ(manager.GetAllocator(static_cast<MemoryLabel>(kMemLabelFirstCustom)), nullptr);
    EXPECT_EQ(manager.GetAllocator(static_cast<MemoryLabel>(640)), nullptr);
}

TEST(MemoryManager, SizeZeroGivesUniqueAlignedPointers)
{
    std::set<void*> seen;
    for (int i = 0; i < 8; ++i) {
        void* ptr = LabelledMalloc(0, kMemLabelDefault, 16, "", __LINE__);
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % 16, 0u);
        EXPECT_TRUE(seen.insert(ptr).second);
        EXPECT_STREQ(OwnerName(ptr), "ALLOC_FALLBACK");
    }
    for (void* ptr : seen)
        LabelledFree(ptr, kMemLabelDefault);
}

TEST(MemoryManager, AlignmentsRoundUpToMultiplesOf16)
{
    struct Case
    {
        size_t align;
        size_t rounded;
    } cases[] = {{0, 16}, {1, 16}, {4, 16}, {8, 16}, {16, 16}, {17, 32}, {32, 32}, {48, 48}, {64, 64}, {4096, 4096}};
    for (const Case& c : cases) {
        EXPECT_EQ(MemoryManager::RoundAlignment(c.align), c.rounded) << c.align;
        void* ptr = LabelledMalloc(24, kMemLabelDefault, c.align, "", __LINE__);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % c.rounded, 0u) << c.align;
        LabelledFree(ptr, kMemLabelDefault);
    }
}

TEST(MemoryManager, OversizedRequestsAreRefusedBeforeAnyAllocator)
{
    RefusingAllocator refusing;
    CustomLabel label(refusing);
    ConsoleCapture console(ConsoleCapture::kAllOutput);
    EXPECT_EQ(LabelledMallocWithOptions(SIZE_MAX - 100, 16, label.Get(), 0, "", __LINE__), nullptr);
    EXPECT_EQ(LabelledMallocWithOptions(SIZE_MAX - 100, 16, label.Get(), kAllocateOptionReturnNullIfOutOfMemory, "",
                                        __LINE__),
              nullptr);
    EXPECT_EQ(LabelledMalloc(SIZE_MAX - 65536, kMemLabelDefault, 16, "", __LINE__), nullptr);
    EXPECT_EQ(refusing.calls, 0);
    size_t first = console.Text().find("Overflow in memory allocator.");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(console.Text().find("Overflow in memory allocator.", first + 1), std::string::npos);

    // count * size that does not fit is refused the same way.
    EXPECT_EQ(LabelledCalloc(SIZE_MAX / 2, 3, 16, kMemLabelDefault, 0, "", __LINE__), nullptr);
}

TEST(MemoryManager, WrongLabelFreesGoThroughTheOwnerSearch)
{
    BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
    void* ptr = LabelledMalloc(64, kMemLabelDefault, 16, "", __LINE__);
    ASSERT_TRUE(fallback->Contains(ptr));
    int32_t live = fallback->GetNumberOfAllocations();
    LabelledFree(ptr, kMemLabelFile);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), live - 1);
    // Null and unknown pointers are ignored before start-up.
    LabelledFree(nullptr, kMemLabelDefault);
    int onTheStack = 0;
    LabelledFree(&onTheStack, kMemLabelDefault);
}

TEST(MemoryManager, CallocAndReallocKeepTheirPromises)
{
    auto* zeroed = static_cast<unsigned char*>(LabelledCalloc(10, 30, 16, kMemLabelDefault, 0, "", __LINE__));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(zeroed[i], 0);
    std::memset(zeroed, 0x42, 300);
    BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
    int32_t live = fallback->GetNumberOfAllocations();
    auto* grown = static_cast<unsigned char*>(LabelledRealloc(zeroed, 200000, 16, kMemLabelDefault, 0, "", __LINE__));
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(grown[i], 0x42);
    EXPECT_EQ(LabelledRealloc(grown, 0, 16, kMemLabelDefault, 0, "", __LINE__), nullptr);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), live - 1);
    void* fresh = LabelledRealloc(nullptr, 10, 16, kMemLabelDefault, 0, "", __LINE__);
    EXPECT_NE(fresh, nullptr);
    LabelledFree(fresh, kMemLabelDefault);
}

TEST(MemoryManager, CustomSlotsAreTakenAndReturned)
{
    RefusingAllocator a, b;
    MemoryManager& manager = GetMemoryManager();
    MemoryLabel first = manager.RegisterCustomAllocator(&a);
    MemoryLabel second = manager.RegisterCustomAllocator(&b);
    EXPECT_EQ(first, kMemLabelFirstCustom);
    EXPECT_EQ(second, kMemLabelFirstCustom + 1);
    EXPECT_EQ(manager.GetAllocator(first), &a);
    EXPECT_EQ(manager.GetAllocator(second), &b);
    manager.UnregisterCustomAllocator(first);
    EXPECT_EQ(manager.GetAllocator(first), nullptr);
    EXPECT_EQ(manager.RegisterCustomAllocator(&a), first); // the freed slot comes first
    manager.UnregisterCustomAllocator(first);
    manager.UnregisterCustomAllocator(second);
    manager.UnregisterCustomAllocator(second); // twice: nothing happens
    EXPECT_EQ(manager.RegisterCustomAllocator(&a), second);
    manager.UnregisterCustomAllocator(second);
}

TEST(MemoryManager, BeforeStartUpEvenCustomLabelsUseTheFallbackHeap)
{
    RefusingAllocator refusing;
    CustomLabel label(refusing);
    // Custom labels are served only by their allocator once the allocators exist;
    // before that the fallback heap serves every label.
    void* ptr = LabelledMallocWithOptions(32, 16, label.Get(), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    EXPECT_STREQ(OwnerName(ptr), "ALLOC_FALLBACK");
    LabelledFree(ptr, label.Get());
}

TEST(MemoryManagerDeathTest, OutOfMemoryReportNamesTheLabelAndStops)
{
    EXPECT_DEATH(
        {
            StdoutToStderr();
            InitializeMemory();
            RefusingAllocator refusing;
            MemoryLabel label = GetMemoryManager().RegisterCustomAllocator(&refusing);
            LabelledMalloc(100, label, 8, "Source.cpp", 77);
        },
        "Could not allocate memory: System out of memory!\nTrying to allocate: 100B with 16 alignment\\. "
        "MemoryLabel: Custom\nAllocation happend at: Line:77 in Source\\.cpp\nMemory overview\n\n"
        "\\[ ALLOC_DEFAULT \\] used: [0-9]+B \\| peak: [0-9]+B \\| reserved: [0-9]+B \n");
}

TEST(MemoryManagerDeathTest, DebugAllocatorGuardsEveryLabel)
{
    static const char* const kArguments[] = {"test", "-debugallocator", "2"};
    EXPECT_EXIT(
        {
            ParseCommandLine(3, kArguments);
            InitializeMemory();
            if (!GetMemoryManager().IsDebugAllocatorActive())
                std::_Exit(2);
            auto* ptr = static_cast<volatile char*>(LabelledMalloc(48, kMemLabelDefault, 16, "", __LINE__));
            if (std::strcmp(OwnerName(const_cast<char*>(ptr)), "ALLOC_DEBUG") != 0)
                std::_Exit(3);
            // Label 1 has no stack under the debug allocator: label 3, which is guarded too.
            void* temp = LabelledMalloc(16, kMemLabelTempAlloc, 16, "", __LINE__);
            if (std::strcmp(OwnerName(temp), "ALLOC_DEBUG") != 0)
                std::_Exit(4);
            LabelledFree(temp, kMemLabelTempAlloc);
            ptr[48] = 1;
            std::_Exit(0);
        },
        DiedOfGuardFault, "");
}

TEST(MemoryManagerDeathTest, DebugAllocatorGuardModeComesFromTheOptionValue)
{
    static const char* const kArguments[] = {"test", "-debugallocator", "1"};
    EXPECT_EXIT(
        {
            ParseCommandLine(3, kArguments);
            InitializeMemory();
            auto* ptr = static_cast<volatile char*>(LabelledMalloc(48, kMemLabelDefault, 16, "", __LINE__));
            char value = ptr[48]; // the read-only guard page can be read
            (void)value;
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}
