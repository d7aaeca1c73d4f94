// The engine and a managed domain as the player starts them; the audio kit mixes into its
// null sink, read by the tests. The level the project component loads with needs the
// managers and message tables the player has.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-sound-tests"})});
