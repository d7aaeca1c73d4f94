// The object model with its class callbacks, as the engine starts it; the graphics part of
// the start-up runs in the test once the device exists.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .finishMessages = true});
