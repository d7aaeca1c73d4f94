// The engine as the player starts it, with a managed domain from a metadata file written
// for this program; the messages logged while the domain starts are kept for the tests.
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/scripting/tests/ScriptingTestSupport.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

template <> const char* TestCanvas::s_Name = "Canvas";

namespace {
std::vector<std::string> gStartupMessages;

void RegisterCanvas()
{
    TestCanvas::RegisterUnlessImplemented();
}

int StartDomain(int, char**)
{
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    options.startupMessages = &gStartupMessages;
    return StartManagedTestDomainForTests("vorla-scripting-tests", options);
}
} // namespace

ScriptAssemblyManager& TestScriptAssemblyManager()
{
    return GetManagedTestDomainManager();
}

const std::vector<std::string>& StartupMessages()
{
    return gStartupMessages;
}

// The player closes message registration with its graphics start-up.
VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .registerClasses = &RegisterCanvas,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
