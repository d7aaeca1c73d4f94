// Starts the object model as the engine does (start-up callbacks, class registration),
// records the first run-time ids, runs the tests, then shuts down.
#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/tests/TestClasses.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    RegisterTestClasses();
    InitializeClassRegistry();
    InitializeMessageRegistry(); // before the class callbacks register handlers
    CallClassInitializeCallbacks();

    for (int& id : gFirstRunTimeInstanceIDs) {
        Object* object = CreateObjectByClassID(TestObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        id = object->GetInstanceID();
        DeleteObject(object);
    }

    const int result = RUN_ALL_TESTS();
    CallClassCleanupCallbacks();
    CleanupMessageRegistry();
    ExecuteCleanupCallbacks();
    return result;
}
