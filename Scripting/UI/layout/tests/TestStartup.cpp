// The engine and a managed domain as the player starts them: the UI framework's registry
// runs its layout pass at the canvases' will-render event of the player loop, and the engine's
// messages (a rectangle's dimension change) reach the scripts.
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    return StartManagedTestDomainForTests("vorla-ui-layout-tests");
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
