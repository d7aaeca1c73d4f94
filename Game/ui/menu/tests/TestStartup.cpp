// The engine and a managed domain as the player starts them, for the menu scene's screens:
// the main menu's tiles, markers and mode panel as live UI objects, stepped from the player
// loop at the fixed step with touches from the shell through the event system.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-ui-menu-tests", .persistentFolder = true})});
