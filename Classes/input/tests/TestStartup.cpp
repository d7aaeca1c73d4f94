// The object model, started as the engine does; each test makes the input and screen
// managers it reads.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel});
