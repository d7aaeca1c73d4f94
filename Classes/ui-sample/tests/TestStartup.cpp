// The engine without the player, as the data builder tool starts it: without the player's
// allocators, whose clean-up the metadata writer's static tables would outlive.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine});
