// The engine and a managed domain as the player starts them, for the stage's general enemy:
// enemies from an enemy pool over a prefab with a part, a turret and direction sprites,
// ticked in the player loop, firing fixture projectiles.
#include "Game/testing/GameTestDomain.h"

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-enemies-parts-a-tests"})});
