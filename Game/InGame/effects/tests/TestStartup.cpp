// The engine and a managed domain as the player starts them: the effect pool's actors
// ticked by the in-game hub's world update from a behaviour of the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-effects-tests"})});
