// The engine start-up (the 2D module creates its manager) with the test components.
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/messages/MessageRegistry.h"
#include "Runtime/physics/2d/tests/Physics2DTestSupport.h"
#include "Runtime/testing/TestProgram.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestBoxCollider2D)
VORLA_IMPLEMENT_OBJECT_CLASS(TestCircleCollider2D)
VORLA_IMPLEMENT_OBJECT_CLASS(TestJoint2D)
VORLA_IMPLEMENT_OBJECT_CLASS(TestMessageRecorder2D)
VORLA_IMPLEMENT_OBJECT_CLASS(TestReceiver2D)

std::vector<std::string> TestMessageRecorder2D::s_Messages;
std::function<void(const std::string&)> TestMessageRecorder2D::s_OnMessage;
double Physics2DTest::s_Now = 0.0;

namespace {

void Record(Object* receiver, int messageID, MessagePayload* data)
{
    const char* name = GetMessageSupportTable()->GetMessageName(messageID);
    std::string text = name != nullptr ? name : "?";
    text += " ";
    text += static_cast<Component*>(receiver)->GetName();
    if (data != nullptr && data->type == Joint2D::kClassID && data->pointerValue != nullptr)
        text += " joint";
    // The other side: the collider argument of a trigger, the record seen from this side.
    const Collider2D* other = nullptr;
    if (data != nullptr && data->type == Collider2D::kClassID)
        other = static_cast<const Collider2D*>(data->pointerValue);
    if (data != nullptr && data->type == kMessageParameterCollision2D) {
        const ContactRecord2D* record = static_cast<const ContactRecord2D*>(data->pointerValue);
        other = record->swapped ? record->colliderB : record->colliderA;
    }
    if (other != nullptr)
        text += std::string(" <- ") + other->GetName();
    TestMessageRecorder2D::s_Messages.push_back(text);
    if (TestMessageRecorder2D::s_OnMessage)
        TestMessageRecorder2D::s_OnMessage(text);
}

} // namespace

void TestMessageRecorder2D::InitializeClass()
{
    for (EngineMessage* message : {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D, &kOnTriggerEnter2D,
                                   &kOnTriggerStay2D, &kOnTriggerExit2D, &kOnJointBreak2D})
        RegisterMessageHandler(kClassID, *message, &Record, message->parameterClassID);
}

void RegisterPhysics2DTestClasses()
{
    RegisterClassID(Rigidbody2D::kClassID, &Rigidbody2D::RegisterTypeOnce, &Rigidbody2D::InitializeClass, nullptr,
                    nullptr);
    RegisterClassID(TestBoxCollider2D::kClassID, &TestBoxCollider2D::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestCircleCollider2D::kClassID, &TestCircleCollider2D::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestJoint2D::kClassID, &TestJoint2D::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestReceiver2D::kClassID, &TestReceiver2D::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestMessageRecorder2D::kClassID, &TestMessageRecorder2D::RegisterTypeOnce,
                    &TestMessageRecorder2D::InitializeClass, nullptr, nullptr);
}

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .registerClasses = &RegisterPhysics2DTestClasses});
