// The engine as the player starts it, with its graphics part: the file system, the object
// model (lights following their transforms, lightmap and render settings) and the start-up
// callbacks (the GI module and the GI debug view among them).
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics});
