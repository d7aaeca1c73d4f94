// The engine and a managed domain as the player starts them, for the behaviours several
// enemies run: type A enemies from the hub's enemy pool beginning them at their fire
// interval, firing real bullets from the hub's bullet pool, ticked by the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-behaviours-tests"})});
