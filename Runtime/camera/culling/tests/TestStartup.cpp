// The engine with a managed domain from a metadata file written for this program, so that
// scripts receive the cull's messages, the test renderer class and test occlusion settings.
#include "Runtime/camera/culling/tests/CullingTestSupport.h"
#include "Runtime/camera/renderers/tests/OcclusionSettingsStub.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
void RegisterCullingClasses()
{
    RegisterClassID(CullBoxRenderer::kClassID, &CullBoxRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(OcclusionSettingsStub::kClassID, &OcclusionSettingsStub::RegisterTypeOnce, nullptr, nullptr,
                    nullptr);
}
int StartDomain(int, char**)
{
    return StartManagedTestDomainForTests("vorla-camera-culling");
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .registerClasses = &RegisterCullingClasses,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
