// Starts the object model as the engine does, with the persistent-manager test classes.
#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/serialization/loading/tests/PersistentTestSupport.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    RegisterPersistentTestClasses();
    InitializeClassRegistry();
    CallClassInitializeCallbacks();
    const int result = RUN_ALL_TESTS();
    CallClassCleanupCallbacks();
    ExecuteCleanupCallbacks();
    return result;
}
