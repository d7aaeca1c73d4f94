// The shader module (tags, keywords, parser stack) and the property names start with the
// engine's start-up callbacks.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kCallbacks});
