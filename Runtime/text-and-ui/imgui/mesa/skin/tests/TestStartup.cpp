// The engine and a managed domain as the player starts them, for the built-in skin's
// controls on the OpenGL ES device under Mesa (a program of its own: one device per program).
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    return StartManagedTestDomainForTests("vorla-imgui-skin-mesa-tests", options);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
