// The tests run between the runtime's start-up and shut-down; then the program checks what
// the shut-down left behind.
#include <cstdio>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/player/RuntimeInitialization.h"
#include "Runtime/player/runtime/tests/RuntimeTestProbe.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int CheckShutDown(int result)
{
    const int cleanups = g_RuntimeProbe.cleanupCalls;
    RuntimeCleanup();
    if (cleanups != 1 || g_RuntimeProbe.cleanupCalls != 1 || !g_RuntimeProbe.allocatorsUpAtCleanup ||
        GetMemoryManager().AreAllocatorsInitialized()) {
        std::fprintf(stderr,
                     "RuntimeCleanup: %d cleanup calls after the first, %d after the second; allocators %s at the "
                     "callback, %s after\n",
                     cleanups, g_RuntimeProbe.cleanupCalls, g_RuntimeProbe.allocatorsUpAtCleanup ? "up" : "down",
                     GetMemoryManager().AreAllocatorsInitialized() ? "still up" : "down");
        result = 1;
    }
    // Every label is served by the fallback heap again.
    void* late = VORLA_MALLOC(kMemLabelDefault, 64);
    if (late == nullptr ||
        GetMemoryManager().GetAllocator(kMemLabelDefault) != GetMemoryManager().GetFallbackAllocator()) {
        std::fprintf(stderr, "RuntimeCleanup: labels do not route to the fallback heap\n");
        result = 1;
    }
    VORLA_FREE(kMemLabelDefault, late);
    return result;
}
} // namespace

VORLA_TEST_PROGRAM({.runtime = true, .afterCleanup = &CheckShutDown});
