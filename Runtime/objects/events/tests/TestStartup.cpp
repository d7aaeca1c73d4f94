// The tests run between the start-up and clean-up callbacks, as the engine does.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kCallbacks});
