// The start-up callbacks make the global LOD manager.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kCallbacks});
