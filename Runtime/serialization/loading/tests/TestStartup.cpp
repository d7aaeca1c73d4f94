// The object model, started as the engine does, with the persistent-manager test classes.
#include "Runtime/serialization/loading/tests/PersistentTestSupport.h"
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .registerClasses = &RegisterPersistentTestClasses});
