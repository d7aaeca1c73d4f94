// The main of test programs that start the engine without the player: as the data
// builder tool starts, without the player's allocators, whose clean-up the metadata
// writer's static tables would outlive.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/player/EngineInitialization.h"

inline int RunTestsOnTheEngine(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    InitializeEngine();
    const int result = RUN_ALL_TESTS();
    CleanupEngine();
    ExecuteCleanupCallbacks();
    return result;
}
