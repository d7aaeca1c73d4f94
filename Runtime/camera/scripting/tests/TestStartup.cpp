// The engine with a managed domain from a metadata file written for this program, so that
// the cameras' script operations fill managed arrays and throw managed exceptions.
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    return StartManagedTestDomainForTests("vorla-camera-scripting");
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
