// The engine and a managed domain as the player starts them, for the gun-port turret and its
// fire patterns: fixture projectiles from a stored pool definition, an enemy from a stored
// enemy-pool definition, driven in the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-guns-tests"})});
