// The engine and a managed domain as the player starts them, for the step scripts and the
// noise wobble run as managed objects.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-script-tests"})});
