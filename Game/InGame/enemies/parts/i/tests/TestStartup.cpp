// The engine and a managed domain as the player starts them, for the scenery fly-by I: the
// hub's enemy pool ticked by the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-parts-i-tests"})});
