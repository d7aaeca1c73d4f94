// The engine and a managed domain as the player starts them, for the game's camera effects
// drawing on the OpenGL ES device under Mesa.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-effects-tests"})});
