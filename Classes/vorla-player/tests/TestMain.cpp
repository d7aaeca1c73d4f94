// Starts the engine for the data builder, runs the tests, shuts down.
#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/player/EngineInitialization.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // As the data builder tool starts: without the player's allocators, whose clean-up
    // the metadata writer's static tables would outlive.
    ExecuteInitCallbacks();
    InitializeEngine();
    const int result = RUN_ALL_TESTS();
    CleanupEngine();
    ExecuteCleanupCallbacks();
    return result;
}
