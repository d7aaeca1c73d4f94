// The engine with its graphics start-up (the recording device is set by the tests), and
// the message recorder, whose handlers join the registry from its class callback.
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/messages/MessageRegistry.h"
#include "Runtime/testing/TestProgram.h"
#include "Runtime/text-and-ui/canvas/tests/CanvasTestSupport.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestCanvasMessageRecorder)

std::vector<std::string> TestCanvasMessageRecorder::s_Received;

namespace {

void Record(Object* receiver, int messageID, MessagePayload*)
{
    GameObject* gameObject = static_cast<Component*>(receiver)->GetGameObjectPtr();
    TestCanvasMessageRecorder::s_Received.push_back(std::string(GetMessageSupportTable()->GetMessageName(messageID)) +
                                                    " " + (gameObject != nullptr ? gameObject->GetName() : ""));
}

void RegisterClasses()
{
    RegisterClassID(TestCanvasMessageRecorder::kClassID, &TestCanvasMessageRecorder::RegisterTypeOnce,
                    &TestCanvasMessageRecorder::RegisterHandlers, nullptr, nullptr);
}

} // namespace

void TestCanvasMessageRecorder::RegisterHandlers()
{
    for (const EngineMessage* message : {&kOnCanvasGroupChanged, &kOnRectTransformDimensionsChange})
        RegisterMessageHandler(kClassID, *message, &Record, message->parameterClassID);
}

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics, .registerClasses = &RegisterClasses});
