// The engine with a managed domain, so that user-info dictionaries convert to and from
// managed collections and the shell's pause reaches the player.
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    return StartManagedTestDomainForTests("vorla-shell-services");
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
