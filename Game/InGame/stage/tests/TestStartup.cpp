// The engine and a managed domain as the player starts them, for the stage pieces: movement
// paths and tweens, the scenery's load areas and layers on live and loaded scene objects,
// and the projected hit areas through real cameras and the collision system.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-stage-tests"})});
