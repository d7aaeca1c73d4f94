// The engine and a managed domain as the player starts them, for the craft's combat and its
// bomb: crafts and pools made from stored definitions, driven in the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-player-tests"})});
