// The object model, started as the engine does (the GLES device and the display manager
// are made per test).
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel});
