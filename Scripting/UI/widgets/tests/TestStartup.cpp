// The engine and a managed domain as the player starts them: the event system runs in the
// player loop's script update; the delayed calls resume coroutines (fades, restores).
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    return StartManagedTestDomainForTests("vorla-ui-widgets-tests", {.delayedCallManager = true});
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
