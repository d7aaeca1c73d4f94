// The engine and a managed domain as the player starts them, for the in-game panels: tints,
// touch buttons, the stage-clear results and the share button as live scene objects, driven
// by the root manager's frame in the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-panels-tests"})});
