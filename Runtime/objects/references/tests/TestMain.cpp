#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/references/tests/ReferenceStandIns.h"
#include "Runtime/player/EngineInitialization.h"

// Starts the engine as the player does, with the stand-in classes in place of the engine
// classes whose code lives elsewhere.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    RegisterReferenceStandIns();
    InitializeEngine();
    InitializeEngineGraphics();
    const int result = RUN_ALL_TESTS();
    CleanupEngine();
    ExecuteCleanupCallbacks();
    return result;
}
