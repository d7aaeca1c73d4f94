// The engine and a managed domain as the player starts them, for actors instantiated from
// prefabs of a stored pool definition and ticked in the player loop.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-actors-tests"})});
