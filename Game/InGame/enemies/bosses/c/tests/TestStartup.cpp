// The engine and a managed domain as the player starts them, for the bosses: a boss from the
// enemy pool ticked in the player loop with the in-game control, the HUD's boss gauge and
// fixture projectiles.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-bosses-c-tests"})});
