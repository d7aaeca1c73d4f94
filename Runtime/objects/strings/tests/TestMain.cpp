// Runs the tests between the runtime's memory and start-up callbacks, as the engine does.
#include <gtest/gtest.h>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

int main(int argc, char** argv)
{
    InitializeMemory();
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    const int result = RUN_ALL_TESTS();
    ExecuteCleanupCallbacks();
    CleanupMemory();
    return result;
}
