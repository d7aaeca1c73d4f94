// The engine's start-up with its graphics part: every stored class can be made as a
// stored file's reader makes it.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics});
