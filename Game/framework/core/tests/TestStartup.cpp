// The engine and a managed domain as the player starts them: the configuration's static
// constructor runs in the domain as the game's does.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-core-tests"})});
