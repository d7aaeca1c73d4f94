// The engine and a managed domain as the player starts them, for the states' prefabs
// loaded through the resources and drawn on the OpenGL ES device under Mesa.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-states-tests"})});
