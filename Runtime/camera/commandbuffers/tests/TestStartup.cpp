// The engine with its graphics part (cameras render through the loops) and the test
// renderer class.
#include "Runtime/camera/commandbuffers/tests/CommandBufferFixture.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/testing/TestProgram.h"

VORLA_IMPLEMENT_OBJECT_CLASS(CommandTestRenderer)

namespace {
void RegisterCommandBufferTestClasses()
{
    RegisterClassID(CommandTestRenderer::kClassID, &CommandTestRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics, .registerClasses = &RegisterCommandBufferTestClasses});
