// The engine and a managed domain as the player starts them, for UI graphics drawn on the
// OpenGL ES device under Mesa.
#include "Runtime/player/PlayerInitialization.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    options.tagManager = true;
    return StartManagedTestDomainForTests("vorla-ui-graphics-mesa-tests", options);
}
// The objects the levels left are destroyed as the player's clean-up destroys them, then
// the domain's folder goes.
void Cleanup()
{
    CleanupAllObjects();
    RemoveManagedTestDomainFolder();
}
} // namespace

VORLA_TEST_PROGRAM(
    {.startup = TestStartup::kEngine, .finishMessages = true, .afterStart = &StartDomain, .beforeCleanup = &Cleanup});
