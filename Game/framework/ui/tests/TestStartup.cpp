// The engine and a managed domain as the player starts them: UI texts laid out by the
// engine's text generator rebuild at the canvases' will-render event.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-ui-tests"})});
