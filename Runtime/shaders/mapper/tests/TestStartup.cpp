// The object model, started as the engine does (the mapper's class callback installs the
// shader look-up by name).
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel});
