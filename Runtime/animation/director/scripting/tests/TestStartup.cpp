// The engine with a managed domain from a metadata file written for this program, so that
// playables can have managed objects whose callbacks the director calls.
#include "Runtime/animation/director/scripting/tests/ScriptTestPlayer.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    return StartManagedTestDomainForTests("vorla-director-scripting");
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .registerClasses = &RegisterScriptTestPlayer,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
