// The engine and a managed domain as the player starts them, for boss E's attacks and its
// sprite group: the behaviours on enemy parts from the hub's enemy pool, firing real bullets
// and shootable projectiles from the hub's bullet pool, ticked by the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-bosses-e-tests"})});
