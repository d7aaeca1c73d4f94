// The engine as the player starts it: the particle module registers through the real
// start-up lists, and systems are driven by player-loop frames.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine, .finishMessages = true});
