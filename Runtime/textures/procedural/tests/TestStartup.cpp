// The engine with its file system and caching manager, as the player starts it.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine});
