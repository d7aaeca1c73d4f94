// The runtime (its start-up callbacks create the web-request registry and fill the player
// loop's hook) and the object model, for requests driven through the player loop.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .runtime = true});
