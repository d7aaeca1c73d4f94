// The engine API tests start as the player does: the engine, a managed domain from a
// metadata file written for this program (with every internal call registered), the bridge
// and the script assembly manager, so scripts run in loaded scenes and the player loop.
#include "Runtime/camera/gui/tests/TestGUIElement.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"
#include "Scripting/VorlaEngine/tests/TestRenderer.h"

void RegisterPhysicsLevelTestClasses();

namespace {
// The domain and the managers the scripts' components need.
int StartDomain(int, char**)
{
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    options.tagManager = true;
    return StartManagedTestDomainForTests("vorla-engine-api-tests", options);
}

void RegisterTestClasses()
{
    RegisterClassID(TestScriptRenderer::kClassID, &TestScriptRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestGUIElement::kClassID, &TestGUIElement::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterPhysicsLevelTestClasses();
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .registerClasses = &RegisterTestClasses,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
