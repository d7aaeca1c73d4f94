// The engine and a managed domain as the player starts them, for OnGUI scripts drawing on
// the OpenGL ES device under Mesa.
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    return StartManagedTestDomainForTests("vorla-imgui-mesa-tests", options);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
