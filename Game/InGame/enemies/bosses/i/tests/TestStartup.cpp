// The engine and a managed domain as the player starts them, for boss I: its attacks on
// enemies from the hub's enemy pool firing real bullets, and the boss itself from the enemy
// pool, ticked by the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-bosses-i-tests"})});
