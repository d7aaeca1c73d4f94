// The engine and a managed domain as the player starts them: the fitter runs its start-up
// in the player loop on the recording device, the log handler is called by the engine's
// log callback.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-debug-tests"})});
