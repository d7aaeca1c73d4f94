// Starts the engine for the data builder, runs the tests, shuts down.
#include <gtest/gtest.h>

#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/RuntimeInitialization.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    RuntimeInitialize(argc, argv);
    InitializeEngine();
    const int result = RUN_ALL_TESTS();
    CleanupEngine();
    RuntimeCleanup();
    return result;
}
