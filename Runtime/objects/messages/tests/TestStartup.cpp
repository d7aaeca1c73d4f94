// The object model, started as the engine does, with the message test classes.
#include "Runtime/objects/messages/tests/MessageTestClasses.h"
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .registerClasses = &RegisterMessageTestClasses});
