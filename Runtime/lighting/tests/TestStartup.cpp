// The engine as the player starts it: the render settings' class start-up makes the light
// list, the graphics settings' the halo registry, the animation module takes bindings.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine, .finishMessages = true});
