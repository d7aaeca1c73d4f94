// The object model, started as the engine does (the logged-once keys need it).
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel});
