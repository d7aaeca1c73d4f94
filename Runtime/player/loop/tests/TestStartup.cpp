#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/tests/TestBehaviourDefinitions.h"
#include "Runtime/player/loop/tests/TestNetworkManager.h"
#include "Runtime/testing/TestProgram.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestNetworkManager)

static void RegisterLoopTestClasses()
{
    RegisterTestBehaviourClass();
    RegisterClassID(TestNetworkManager::kClassID, &TestNetworkManager::RegisterTypeOnce, nullptr, nullptr, nullptr);
}

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .registerClasses = &RegisterLoopTestClasses});
