// The engine and a managed domain as the player starts them: the configuration's static
// constructor runs in the domain as the game's does.
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    return StartManagedTestDomainForTests("vorla-game-core-tests");
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
