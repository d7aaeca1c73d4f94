// The engine and a managed domain as the player starts them, for the homing ribbon: the
// collision system, the hub's enemy pool ticked by the player loop, and the ribbon's mesh.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-projectiles-tests"})});
