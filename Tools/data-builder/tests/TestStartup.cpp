// The engine as the data builder starts it, with a managed domain (script components are
// filled through their script fields) and the persistent manager the written files are
// loaded through.
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {

int Start(int, char**)
{
    return StartManagedTestDomainForTests("vorla-data-builder-tests");
}

void Cleanup()
{
    RemoveManagedTestDomainFolder();
}

} // namespace

VORLA_TEST_PROGRAM(
    {.startup = TestStartup::kEngine, .finishMessages = true, .afterStart = &Start, .beforeCleanup = &Cleanup});
