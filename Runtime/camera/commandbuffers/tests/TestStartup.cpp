// The object model with its class callbacks and message registration closed, as the
// engine starts it (cameras on GameObjects; the logged-once keys).
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .finishMessages = true});
