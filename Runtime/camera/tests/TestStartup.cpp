// The object model that game objects and components need, with the test classes, and
// message registration closed.
#include "Runtime/camera/tests/TestRenderer.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/testing/TestProgram.h"

namespace {
void RegisterCameraTestClasses()
{
    RegisterClassID(TestRenderer::kClassID, &TestRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestPlainComponent::kClassID, &TestPlainComponent::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestVariantCollection::kClassID, &TestVariantCollection::RegisterTypeOnce, nullptr, nullptr,
                    nullptr);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel,
                    .finishMessages = true,
                    .registerClasses = &RegisterCameraTestClasses});
