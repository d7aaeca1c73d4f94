// The seed-corpus tests start their engine themselves, as the fuzz targets do.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kNone});
