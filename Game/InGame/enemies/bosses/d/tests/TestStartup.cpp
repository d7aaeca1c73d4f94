// The engine and a managed domain as the player starts them, for boss D: its emitter on a
// part of an enemy from the hub's enemy pool, ticked by the player loop, firing real bullets
// and shootable projectiles from the hub's bullet pool.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-bosses-d-tests"})});
