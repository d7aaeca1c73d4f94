#include "Runtime/objects/gameobject/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/messages/MessageRegistry.h"
#include "Runtime/testing/TestProgram.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestReceiver)
VORLA_IMPLEMENT_OBJECT_CLASS(TestDerivedReceiver)
VORLA_IMPLEMENT_OBJECT_CLASS(TestPlainComponent)

std::vector<ReceivedMessage> TestReceiver::s_Received;

namespace {

void RecordMessage(Object* receiver, int messageID, MessagePayload* data)
{
    ReceivedMessage entry;
    entry.message = GetMessageSupportTable()->GetMessageName(messageID);
    entry.receiverID = receiver->GetInstanceID();
    entry.intValue = data != nullptr && data->type == kMessageParameterInt ? data->intValue : 0;
    entry.pointerValue = data != nullptr && data->type != kMessageParameterInt ? data->pointerValue : nullptr;
    TestReceiver::s_Received.push_back(entry);
}

void RegisterTestHandlers()
{
    const EngineMessage* messages[] = {&kOnTransformChanged,
                                       &kOnLayersChanged,
                                       &kOnDidRemoveComponent,
                                       &kOnTransformParentChanged,
                                       &kOnBeforeTransformParentChanged,
                                       &kOnTransformChildrenChanged};
    for (const EngineMessage* message : messages)
        RegisterMessageHandler(TestReceiver::kClassID, *message, &RecordMessage, message->parameterClassID);
}

void CollectPreOrder(Transform& transform, std::vector<Transform*>& out)
{
    out.push_back(&transform);
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
        CollectPreOrder(*transform.GetChild(i), out);
}

void RegisterSceneTestClasses()
{
    RegisterClassID(TestReceiver::kClassID, &TestReceiver::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestDerivedReceiver::kClassID, &TestDerivedReceiver::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestPlainComponent::kClassID, &TestPlainComponent::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
} // namespace

// The scene tests' start-up: the object model with the test components, whose handlers
// join the message registry before the class callbacks, and registration closed.
VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel,
                    .finishMessages = true,
                    .registerClasses = &RegisterSceneTestClasses,
                    .registriesOpen = &RegisterTestHandlers});

std::vector<ReceivedMessage> ReceivedNamed(const char* name, int32_t receiverID)
{
    std::vector<ReceivedMessage> out;
    for (const ReceivedMessage& entry : TestReceiver::s_Received)
        if (entry.message == name && (receiverID == 0 || entry.receiverID == receiverID))
            out.push_back(entry);
    return out;
}

GameObject* NewGameObject(const char* name, bool active)
{
    GameObject* gameObject = NewObject<GameObject>();
    gameObject->SetName(name);
    gameObject->SetSelfActiveFlag(active);
    gameObject->AwakeAfterLoad(4);
    Transform* transform = NewObject<Transform>();
    gameObject->AppendComponent(*transform);
    return gameObject;
}

Transform* NewTransformObject(const char* name, Transform* parent, bool active)
{
    Transform* transform = NewGameObject(name, active)->GetTransform();
    if (parent != nullptr)
        transform->SetParent(parent, false);
    transform->GetGameObject().activeCache = GameObject::kActiveCacheUnknown;
    transform->GetGameObject().UpdateActiveListMembership();
    return transform;
}

void DestroyTree(Transform* transform)
{
    std::vector<Transform*> subtree;
    CollectPreOrder(*transform, subtree);
    for (Transform* t : subtree) {
        t->GetGameObject().isDestroying = true;
        t->GetGameObject().UnlinkFromActiveList();
    }
    transform->RemoveFromParent(1);
    for (size_t i = subtree.size(); i-- > 0;) {
        GameObject* gameObject = subtree[i]->GetGameObjectPtr();
        while (gameObject->GetComponentCount() > 0) {
            Component* component = gameObject->GetComponentAtIndex(gameObject->GetComponentCount() - 1);
            gameObject->RemoveComponentAtIndex(static_cast<int>(gameObject->GetComponentCount()) - 1);
            DestroySingleObject(component);
        }
        DestroySingleObject(gameObject);
    }
}
