// The engine and a managed domain as the player starts them, for boss J and the behaviours
// only it commands: on enemies from the hub's enemy pool, with sprite pieces from the hub's
// effect pool and real bullets from its bullet pool, ticked by the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-bosses-j-tests"})});
