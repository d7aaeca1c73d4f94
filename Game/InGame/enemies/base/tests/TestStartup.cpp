// The engine and a managed domain as the player starts them, for the shooters: fixture
// projectiles taken from a stored pool definition, enemy behaviours and the player's gun
// driven in the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-base-tests"})});
