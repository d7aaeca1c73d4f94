// The engine and a managed domain as the player starts them, for the in-game HUD: its
// pieces as live scene objects with real sprite renderers, driven through the hub's frame at
// the fixed step, and drawn on the OpenGL ES device under Mesa.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-hud-tests"})});
