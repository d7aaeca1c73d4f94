// The engine and a managed domain as the player starts them: the fitter runs its start-up
// in the player loop on the recording device, the log handler is called by the engine's
// log callback.
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    options.tagManager = true;
    return StartManagedTestDomainForTests("vorla-game-debug-tests", options);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
