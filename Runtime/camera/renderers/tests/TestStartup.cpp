// The object model that game objects and renderers need, with the test renderer and
// occlusion settings, and message registration closed.
#include "Runtime/camera/renderers/tests/RendererTestSupport.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/testing/TestProgram.h"

namespace {
void RegisterBoxRenderer()
{
    RegisterClassID(BoxRenderer::kClassID, &BoxRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(OcclusionSettingsStub::kClassID, &OcclusionSettingsStub::RegisterTypeOnce, nullptr, nullptr,
                    nullptr);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel,
                    .finishMessages = true,
                    .registerClasses = &RegisterBoxRenderer});
