// The engine as the player starts it without graphics: the file system, the object model
// (lights, lightmap settings) and the start-up callbacks (the GI debug view among them).
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine});
