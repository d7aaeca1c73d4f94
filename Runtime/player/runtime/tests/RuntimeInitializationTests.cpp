// Runtime start-up as the test program's main ran it: main thread, allocators, file
// system and the init callbacks, and that a second start-up changes nothing.
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/player/RuntimeInitialization.h"
#include "Runtime/player/runtime/tests/RuntimeTestProbe.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

RuntimeTestProbe g_RuntimeProbe;

namespace {
void ProbeInit(void*)
{
    ++g_RuntimeProbe.initCalls;
    g_RuntimeProbe.allocatorsUpAtInit = GetMemoryManager().AreAllocatorsInitialized();
}

void ProbeCleanup(void*)
{
    ++g_RuntimeProbe.cleanupCalls;
    g_RuntimeProbe.allocatorsUpAtCleanup = GetMemoryManager().AreAllocatorsInitialized();
}

[[maybe_unused]] const int s_ProbeRegistered = RegisterStartupCallbacks(0, &ProbeInit, &ProbeCleanup, 0, nullptr);
} // namespace

TEST(RuntimeInitialization, StartsMemoryTheFileSystemAndTheInitCallbacksOnTheMainThread)
{
    EXPECT_TRUE(CurrentThreadIsMainThread());
    EXPECT_TRUE(GetMemoryManager().AreAllocatorsInitialized());
    // The main thread has its own stack for temporary memory.
    void* temp = VORLA_MALLOC(kMemLabelTempAlloc, 128);
    EXPECT_TRUE(GetMemoryManager().GetTempAllocator()->Contains(temp));
    VORLA_FREE(kMemLabelTempAlloc, temp);
    EXPECT_EQ(1, g_RuntimeProbe.initCalls);
    EXPECT_TRUE(g_RuntimeProbe.allocatorsUpAtInit);
    EXPECT_EQ(0, g_RuntimeProbe.cleanupCalls);
    EXPECT_TRUE(DirectoryExists("/"));
}

TEST(RuntimeInitialization, ASecondStartUpFromAnyThreadDoesNothing)
{
    BaseAllocator* temp = GetMemoryManager().GetTempAllocator();
    const int allocators = GetMemoryManager().GetAllocatorCount();
    std::thread other([] { RuntimeInitialize(0, nullptr); });
    other.join();
    RuntimeInitialize(0, nullptr);

    EXPECT_TRUE(CurrentThreadIsMainThread());
    bool otherIsMain = true;
    std::thread probe([&] { otherIsMain = CurrentThreadIsMainThread(); });
    probe.join();
    EXPECT_FALSE(otherIsMain);
    EXPECT_EQ(temp, GetMemoryManager().GetTempAllocator());
    EXPECT_EQ(allocators, GetMemoryManager().GetAllocatorCount());
    EXPECT_EQ(1, g_RuntimeProbe.initCalls);
}
