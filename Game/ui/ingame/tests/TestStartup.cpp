// The engine and a managed domain as the player starts them, for the in-game menu panel:
// its frame, corners and pages as live UI objects,
// stepped from the player loop at the fixed step with touches from the shell; and a persistent
// folder of the program's own for the save files it gives the player and reads back.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-ui-ingame-tests", .persistentFolder = true})});
