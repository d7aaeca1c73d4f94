// The object model with the memory manager (allocation counts of the material label).
// The objects left at the end are destroyed as the player's clean-up destroys them.
#include "Runtime/player/PlayerInitialization.h"
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .memory = true, .beforeCleanup = &CleanupAllObjects});
