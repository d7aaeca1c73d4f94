// The engine and a managed domain as the player starts them, for the menu panels' program
// tests: vorla-player runs on the default Data folder with scripted drags.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-ui-menu-panels-tests"})});
