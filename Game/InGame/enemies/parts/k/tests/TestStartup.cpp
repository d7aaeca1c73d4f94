// The engine and a managed domain as the player starts them, for the banking craft K: the
// hub's enemy pool ticked by the player loop, with an effect pool and a stage environment.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-parts-k-tests"})});
