// Starts the object model as the engine does (start-up callbacks, class registration)
// before the message tests, then shuts down.
#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/messages/tests/MessageTestClasses.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    RegisterMessageTestClasses();
    InitializeClassRegistry();
    InitializeMessageRegistry(); // before the class callbacks register handlers
    CallClassInitializeCallbacks();
    const int result = RUN_ALL_TESTS();
    CallClassCleanupCallbacks();
    ExecuteCleanupCallbacks();
    return result;
}
