// Starts what the serialization tests use as the engine does: the start-up callbacks
// (converter and rename tables), the class registry with the test class, and the 75
// converters; shuts it down after the tests.
#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/serialization/tests/SerializationTestSupport.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    RegisterSerializationTestClasses();
    InitializeClassRegistry();
    InitializeMessageRegistry(); // before the class callbacks register handlers
    CallClassInitializeCallbacks();
    RegisterAllConverters();

    const int result = RUN_ALL_TESTS();

    ClearAllConverters();
    CallClassCleanupCallbacks();
    CleanupMessageRegistry();
    ExecuteCleanupCallbacks();
    return result;
}
