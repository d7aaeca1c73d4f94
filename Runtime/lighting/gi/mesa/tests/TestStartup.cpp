// The engine as the player starts it, with its graphics part, for the GI runtime drawing on
// the OpenGL ES device under Mesa.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics});
