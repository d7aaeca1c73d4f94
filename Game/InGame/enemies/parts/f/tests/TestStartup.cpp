// The engine and a managed domain as the player starts them, for boss G's escort F: the
// hub's enemy pool ticked by the player loop, with bullet and effect pools.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-parts-f-tests"})});
