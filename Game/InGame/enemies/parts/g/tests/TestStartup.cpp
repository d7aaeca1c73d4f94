// The engine and a managed domain as the player starts them, for the escort G: the hub's
// enemy pool ticked by the player loop, with an effect pool for its explosions.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-parts-g-tests"})});
