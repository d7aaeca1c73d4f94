// The engine and a managed domain as the player starts them, with a persistent folder of the
// program's own: the tests read the player's save file through the game's own file store.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-app-playthroughs-tests", .persistentFolder = true})});
