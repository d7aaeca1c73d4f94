// The engine and a managed domain as the player starts them, for the attack patterns: real
// bullets and shootable projectiles from the hub's bullet pool, patterns on fixture parts
// ticked by the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-tests"})});
