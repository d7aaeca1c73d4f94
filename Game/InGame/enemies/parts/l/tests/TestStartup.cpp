// The engine and a managed domain as the player starts them, for the path flyer L: the hub's
// enemy pool (with the K it releases) ticked by the player loop, and an effect pool that
// takes its trail sprites.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-parts-l-tests"})});
