// Runs the tests between the start-up and shut-down callbacks, as the engine does.
#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    const int result = RUN_ALL_TESTS();
    ExecuteCleanupCallbacks();
    return result;
}
