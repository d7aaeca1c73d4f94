// The object model, started as the engine does.
// The objects left at the end are destroyed as the player's clean-up destroys them.
#include "Runtime/player/PlayerInitialization.h"
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .beforeCleanup = &CleanupAllObjects});
