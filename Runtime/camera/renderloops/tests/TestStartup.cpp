// The engine with its graphics part, the temporary render-texture pool and a managed domain
// from a metadata file written for this program, so that scripts receive the render's
// messages.
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"
#include "Runtime/textures/render/RenderTexturePool.h"

VORLA_IMPLEMENT_OBJECT_CLASS(LoopBoxRenderer)
VORLA_IMPLEMENT_OBJECT_CLASS(LoopQuadRenderer)

namespace {
void RegisterRenderLoopClasses()
{
    RegisterClassID(LoopBoxRenderer::kClassID, &LoopBoxRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(LoopQuadRenderer::kClassID, &LoopQuadRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
int Start(int, char**)
{
    RenderTexturePool::InitializeClass();
    return StartManagedTestDomainForTests("vorla-camera-renderloops");
}
void Stop()
{
    RenderTexturePool::CleanupClass();
    RemoveManagedTestDomainFolder();
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics,
                    .registerClasses = &RegisterRenderLoopClasses,
                    .afterStart = &Start,
                    .beforeCleanup = &Stop});
