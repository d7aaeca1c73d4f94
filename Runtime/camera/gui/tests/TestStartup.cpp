// The object model with its class callbacks (the GUI layer's registry among them) and the
// test GUI element class.
#include "Runtime/camera/gui/tests/TestGUIElement.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/testing/TestProgram.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestGUIElement)
std::vector<std::string> TestGUIElement::s_Draws;

namespace {
void RegisterGUITestClasses()
{
    RegisterClassID(TestGUIElement::kClassID, &TestGUIElement::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel,
                    .finishMessages = true,
                    .registerClasses = &RegisterGUITestClasses});
