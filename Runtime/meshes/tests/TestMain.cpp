#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/player/EngineInitialization.h"

// Starts the engine as the player does, so that the start-up callbacks make the engine's
// managers and the graphics start-up resolves the static vertex formats.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    InitializeEngine();
    InitializeEngineGraphics();
    const int result = RUN_ALL_TESTS();
    CleanupEngine();
    ExecuteCleanupCallbacks();
    return result;
}
