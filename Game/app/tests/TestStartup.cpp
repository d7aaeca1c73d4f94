// The engine and a managed domain as the player starts them: the audio kit mixing into its
// null sink, the tag manager for the scene roots' tag and the persistent data folder in a
// temporary folder of this program, for the root manager's save files.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-boot-tests", .persistentFolder = true})});
