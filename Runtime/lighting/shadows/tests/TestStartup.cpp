// The engine with its graphics part on the recording device, and the test renderers of the
// render-loop support (cameras cull them as the player does) and the temporary render-texture
// pool the shadow maps come from.
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/testing/TestProgram.h"
#include "Runtime/textures/render/RenderTexturePool.h"

VORLA_IMPLEMENT_OBJECT_CLASS(LoopBoxRenderer)
VORLA_IMPLEMENT_OBJECT_CLASS(LoopQuadRenderer)

namespace {
void RegisterShadowTestClasses()
{
    RegisterClassID(LoopBoxRenderer::kClassID, &LoopBoxRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(LoopQuadRenderer::kClassID, &LoopQuadRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
int Start(int, char**)
{
    RenderTexturePool::InitializeClass();
    // Go on with the tests.
    return -1;
}
void Stop()
{
    RenderTexturePool::CleanupClass();
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics,
                    .registerClasses = &RegisterShadowTestClasses,
                    .afterStart = &Start,
                    .beforeCleanup = &Stop});
