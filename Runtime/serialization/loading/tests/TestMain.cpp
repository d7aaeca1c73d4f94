// Starts the object model as the engine does, with the persistent-manager test classes.
#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/serialization/loading/tests/PersistentTestSupport.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    RegisterPersistentTestClasses();
    InitializeClassRegistry();
    InitializeMessageRegistry(); // before the class callbacks register handlers
    CallClassInitializeCallbacks();
    const int result = RUN_ALL_TESTS();
    CallClassCleanupCallbacks();
    CleanupMessageRegistry();
    ExecuteCleanupCallbacks();
    return result;
}
