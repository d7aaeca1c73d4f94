// The engine and a managed domain as the player starts them, for the screens' graphic
// effects: letter rows, graphic groups and panel renderers as live scene objects.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-ui-effects-tests"})});
