// The engine and a managed domain as the player starts them, for the ending screens: their
// objects made live in a loaded level, found and driven by the scene loader through the root
// manager's frame in the player loop, with touches from the shell.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-ending-tests"})});
