// The object model, started as the engine does, with the test behaviour class.
#include "Runtime/objects/behaviour/tests/TestBehaviourDefinitions.h"
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .registerClasses = &RegisterTestBehaviourClass});
