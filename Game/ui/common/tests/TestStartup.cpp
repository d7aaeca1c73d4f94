// The engine and a managed domain as the player starts them, for the screens' common parts:
// the confirmation window, the menu frame, the corners and the ticker as live UI objects,
// stepped from the player loop at the fixed step with touches from the shell.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-ui-common-tests"})});
