// The engine with its graphics part on the recording device, and the test renderers of the
// render-loop support: cameras cull them as the player does.
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/testing/TestProgram.h"

VORLA_IMPLEMENT_OBJECT_CLASS(LoopBoxRenderer)
VORLA_IMPLEMENT_OBJECT_CLASS(LoopQuadRenderer)

namespace {
void RegisterShadowTestClasses()
{
    RegisterClassID(LoopBoxRenderer::kClassID, &LoopBoxRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(LoopQuadRenderer::kClassID, &LoopQuadRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics, .registerClasses = &RegisterShadowTestClasses});
