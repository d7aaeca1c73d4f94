// The engine, started as the player does, with the stand-in classes in place of the engine
// classes whose code lives elsewhere.
#include "Runtime/objects/lifecycle/tests/StandInClasses.h"
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics, .registerClasses = &RegisterStandInClasses});
