// The object model with its class callbacks, as the engine starts it; the graphics part of
// the start-up runs again in the test once the device exists.
// The objects left at the end are destroyed as the player's clean-up destroys them.
#include "Runtime/player/PlayerInitialization.h"
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .finishMessages = true, .beforeCleanup = &CleanupAllObjects});
