// The engine and a managed domain as the player starts them, for the turret carrier H: the
// hub's enemy pool ticked by the player loop, an effect pool for its death chain and a stage
// environment whose progress counter retires it.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-parts-h-tests"})});
