// The engine as the player starts it, with a managed domain for the test classes that stand
// in for the scripts' GameCenterPlatform and GcLeaderboard.
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    return StartManagedTestDomainForTests("vorla-gamecenter-tests");
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
