// The engine and a managed domain as the player starts them, for the in-game objects: hit
// boxes on scene objects seen through real cameras, and crafts instantiated from a stored
// craft definition and driven in the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-ingame-tests"})});
