// The engine and a managed domain as the player starts them, with the IMGUI module.
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    return StartManagedTestDomainForTests("vorla-imgui-tests", options);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
