// The engine as the player starts it: the particle module registers through the real
// start-up lists, and systems are driven by player-loop frames. After the engine's
// clean-up the module's interface and player-loop slots must be gone.
#include <cstdio>

#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/player/loop/PlayerLoopCallbacks.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int CheckModuleCleanedUp(int result)
{
    if (GetParticleSystemInterface() != nullptr || GetPlayerLoopCallbacks().slots[28] != nullptr ||
        GetPlayerLoopCallbacks().slots[35] != nullptr) {
        std::fprintf(stderr, "The particle module outlived the engine's clean-up.\n");
        return 1;
    }
    return result;
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine, .finishMessages = true, .afterCleanup = &CheckModuleCleanedUp});
