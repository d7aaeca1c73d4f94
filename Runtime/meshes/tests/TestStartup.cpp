// The engine, started as the player does, so that the start-up callbacks make the engine's
// managers and the graphics start-up resolves the static vertex formats.
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics});
