// The engine and a managed domain as the player starts them, for the items: item pools
// made from stored definitions and ticked by the hub's frame in the player loop, ribbons on
// real meshes, and a trail drawn on Mesa.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-items-tests"})});
