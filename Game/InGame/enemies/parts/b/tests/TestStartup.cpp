// The engine and a managed domain as the player starts them, for the spinning wreck: a stage
// enemy from the hub's enemy pool ticked by the player loop, with an effect pool for its
// explosions and a stage environment for its defeat.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-parts-b-tests"})});
