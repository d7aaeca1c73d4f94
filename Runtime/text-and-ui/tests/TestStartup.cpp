// The object model with the layout recorder, whose handlers join the message registry
// before the class callbacks, and message registration closed.
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/messages/MessageRegistry.h"
#include "Runtime/testing/TestProgram.h"
#include "Runtime/text-and-ui/tests/LayoutRecorder.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestLayoutRecorder)

std::vector<RecordedLayoutMessage> TestLayoutRecorder::s_Received;

namespace {

void Record(Object* receiver, int messageID, MessagePayload* data)
{
    GameObject* gameObject = static_cast<Component*>(receiver)->GetGameObjectPtr();
    TestLayoutRecorder::s_Received.push_back(
        {GetMessageSupportTable()->GetMessageName(messageID), gameObject != nullptr ? gameObject->GetName() : "",
         data != nullptr && data->type == kMessageParameterInt ? data->intValue : 0});
}

void RegisterHandlers()
{
    for (const EngineMessage* message :
         {&kOnTransformChanged, &kOnRectTransformDimensionsChange, &kOnRectTransformRemoved})
        RegisterMessageHandler(TestLayoutRecorder::kClassID, *message, &Record, message->parameterClassID);
}

void RegisterClasses()
{
    RegisterClassID(TestLayoutRecorder::kClassID, &TestLayoutRecorder::RegisterTypeOnce, nullptr, nullptr, nullptr);
}

} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel,
                    .finishMessages = true,
                    .registerClasses = &RegisterClasses,
                    .registriesOpen = &RegisterHandlers});
