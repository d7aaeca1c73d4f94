// The engine and a managed domain as the player starts them, for the dialogue and the sprite
// presentation components: scene objects with real sprite renderers, dialogue scripts stored
// as assets, the audio kit mixing into its null sink, and sprite texts drawn on the OpenGL ES
// device under Mesa.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-dialogue-tests"})});
