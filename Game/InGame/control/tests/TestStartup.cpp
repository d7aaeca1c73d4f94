// The engine and a managed domain as the player starts them, with the tag manager for the
// camera rig's tags: the in-game controller driven by the root manager in the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-control-tests"})});
