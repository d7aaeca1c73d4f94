// The engine and a managed domain as the player starts them, with the tag manager for the
// scene roots' tag and the persistent data folder in a temporary folder of this program,
// for the scene loader over scenes loaded by build index and the device services (the
// screenshot share captured on the OpenGL ES device under Mesa).
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-scenes-tests", .persistentFolder = true})});
