#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

// The shader module (tags, keywords, parser stack) and the property names start with the engine.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    const int result = RUN_ALL_TESTS();
    ExecuteCleanupCallbacks();
    return result;
}
