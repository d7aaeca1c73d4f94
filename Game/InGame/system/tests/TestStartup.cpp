// The engine and a managed domain as the player starts them: the in-game hub's counters and
// tables on the game's classes.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-ingame-system-tests"})});
