// The tests run between the runtime's memory and start-up callbacks, as the engine does.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kCallbacks, .memory = true});
