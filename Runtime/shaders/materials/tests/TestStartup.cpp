// The object model with the memory manager (allocation counts of the material label).
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .memory = true});
