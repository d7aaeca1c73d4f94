// The engine and a managed domain as the player starts them, for the passive target: a stage
// enemy from the hub's enemy pool ticked by the player loop, with an effect pool for its blast
// and a stage environment for its defeat.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-parts-d-tests"})});
