#include <cstdio>

#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/testing/TestProgram.h"

namespace {

// The engine's shut-down has run: the module's slot and pose hook are empty.
int CheckShutDown(int result)
{
    if (GetAnimationInterface() != nullptr) {
        std::fprintf(stderr, "The animation interface is still installed after CleanupEngine.\n");
        return 1;
    }
    if (GetSkinnedMeshPoseJobHook() != nullptr) {
        std::fprintf(stderr, "The skinned-mesh pose hook is still set after CleanupEngine.\n");
        return 1;
    }
    return result;
}

} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine, .afterCleanup = &CheckShutDown});
