// The engine and a managed domain as the player starts them, for boss H: the boss from the
// hub's enemy pool with the in-game control, its HUD gauge and the stage environment's point
// listener, ticked by the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-bosses-h-tests"})});
