// Starts the object model as the engine does before the tests, then shuts down.
#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    InitializeClassRegistry();
    CallClassInitializeCallbacks();
    const int result = RUN_ALL_TESTS();
    CallClassCleanupCallbacks();
    ExecuteCleanupCallbacks();
    return result;
}
