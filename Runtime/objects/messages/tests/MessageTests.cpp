#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/messages/MessageRegistry.h"
#include "Runtime/objects/messages/tests/MessageTestClasses.h"
#include "Runtime/testing/LogCapture.h"

namespace {

struct Delivery
{
    const char* handler;
    Object* receiver;
    int messageID;
    int32_t value;
};
std::vector<Delivery> g_Deliveries;

template <const char* kName> void Record(Object* receiver, int messageID, MessagePayload* data)
{
    g_Deliveries.push_back(Delivery{kName, receiver, messageID, data != nullptr ? data->intValue : -1});
}
constexpr char kBase[] = "base";
constexpr char kDerived[] = "derived";
constexpr char kFallback[] = "fallback";
constexpr char kLate[] = "late";

bool ScriptHandles(Object* receiver, int)
{
    return static_cast<MessageScriptObject*>(receiver)->handlesMessages;
}

const int32_t kColliderClassID = 56;

class MessageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Capture.emplace();
        g_Deliveries.clear();
        InitializeMessageRegistry();
    }
    void TearDown() override
    {
        CleanupMessageRegistry();
        m_Capture.reset();
        for (Object* object : m_Objects)
            DeleteObject(object);
    }

    // The registrations of the test classes, then the closing step.
    void RegisterAndFinish()
    {
        RegisterMessageHandler(MessageBaseObject::kClassID, kOnTriggerEnter, &Record<kBase>, 56);
        RegisterMessageHandler(MessageBaseObject::kClassID, kOnLayersChanged, &Record<kBase>, 0);
        RegisterMessageHandler(MessageDerivedObject::kClassID, kOnLayersChanged, &Record<kDerived>, 0);
        RegisterMessageHandler(MessageDerivedObject::kClassID, kOnTriggerStay, &Record<kDerived>, 0);
        SetMessageFallbackHandler(MessageScriptObject::kClassID, &Record<kFallback>, &ScriptHandles);
        RegisterMessageHandler(kColliderClassID, kOnTriggerEnter, &Record<kBase>, 53);
        FinishMessageRegistration();
    }

    template <class T> T* Create()
    {
        T* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Objects.push_back(object);
        return object;
    }

    std::optional<LogCapture> m_Capture;
    std::vector<Object*> m_Objects;
};

TEST_F(MessageTest, IdsFollowTheByteOrderOfTheNames)
{
    const MessageRegistry& registry = *GetMessageSupportTable();
    ASSERT_EQ(71, registry.GetMessageCount());
    EXPECT_EQ(0, kForceRecreateCollider.messageID);
    EXPECT_EQ(1, kOnAnimatorIK.messageID);
    EXPECT_EQ(70, kOnWillRenderObject.messageID);
    EXPECT_EQ(-1, kOnDestroyedComponent.messageID);
    EXPECT_EQ(-1, registry.FindMessageID("OnDestroyedComponent"));
    for (int32_t id = 0; id + 1 < registry.GetMessageCount(); ++id)
        EXPECT_LT(std::strcmp(registry.GetMessageName(id), registry.GetMessageName(id + 1)), 0) << id;
    // Every declared record carries the id of its name, and the id table a copy of it.
    for (const EngineMessage* message : kDeclaredEngineMessages) {
        if (message == &kOnDestroyedComponent)
            continue;
        ASSERT_EQ(message->messageID, registry.FindMessageID(message->messageName)) << message->messageName;
        const NumberedEngineMessage* numbered = registry.GetMessageIdentifier(message->messageID);
        EXPECT_EQ(message->parameterClassID, numbered->parameterClassID);
        EXPECT_EQ(message->options, numbered->options);
    }
    EXPECT_STREQ("NetworkPlayer", registry.GetMessageIdentifier(kOnServerInitialized.messageID)->scriptParameterClass);
    EXPECT_EQ(100002, registry.GetMessageParameterType(kOnJointBreak.messageID));
    EXPECT_EQ(nullptr, registry.GetMessageIdentifier(71));
    EXPECT_TRUE(m_Capture->messages.empty());
}

TEST_F(MessageTest, ConflictingDefinitionsAreLoggedAndTheFirstStays)
{
    EngineMessage otherParameter = {"OnTriggerEnter", "Collider", -1, 53, kMessageScriptReceivable};
    EngineMessage otherOptions = {"OnLayersChanged", nullptr, -1, 0, kMessageScriptReceivable};
    EngineMessage withoutID = {"OnLayersChanged", nullptr, -1, 100000, kMessageWithoutID};
    for (EngineMessage* message : {&otherParameter, &otherOptions, &withoutID})
        AddToEngineMessageList(*message);
    InitializeMessageRegistry();
    for (EngineMessage* message : {&otherParameter, &otherOptions, &withoutID})
        RemoveFromEngineMessageList(*message);

    const std::string definitions = "There are conflicting definitions of the message: OnTriggerEnter. The parameter "
                                    "of one message has to be the same across all definitions of that message.";
    const std::vector<std::string> expected = {definitions, definitions,
                                               "There are conflicting options of the message: OnLayersChanged"};
    EXPECT_EQ(expected, m_Capture->messages);
    const MessageRegistry& registry = *GetMessageSupportTable();
    EXPECT_EQ(71, registry.GetMessageCount());
    EXPECT_EQ(56, registry.GetMessageParameterType(kOnTriggerEnter.messageID));
    EXPECT_EQ(kOnTriggerEnter.messageID, otherParameter.messageID); // later records of a name share its id
    // A record left out of the collection still takes the id its name has.
    EXPECT_EQ(kOnLayersChanged.messageID, withoutID.messageID);
}

TEST_F(MessageTest, AMessageReachesExactlyTheClassesThatHandleItOrInheritIt)
{
    RegisterAndFinish();
    MessageBaseObject* base = Create<MessageBaseObject>();
    MessageDerivedObject* derived = Create<MessageDerivedObject>();
    MessageLeafObject* leaf = Create<MessageLeafObject>();
    EditorExtension* plain = Create<EditorExtension>();

    struct Case
    {
        const EngineMessage* message;
        Object* receiver;
        const char* handler; // null: not delivered
    };
    const Case cases[] = {
        {&kOnTriggerEnter, base, kBase},       {&kOnTriggerEnter, derived, kBase},
        {&kOnTriggerEnter, leaf, kBase},       {&kOnTriggerEnter, plain, nullptr},
        {&kOnLayersChanged, base, kBase},      {&kOnLayersChanged, derived, kDerived}, // own handler wins
        {&kOnLayersChanged, leaf, kDerived},                                           // the nearest base wins
        {&kOnTriggerStay, base, nullptr},      {&kOnTriggerStay, leaf, kDerived},
        {&kOnApplicationPause, leaf, nullptr}, {&kOnDestroyedComponent, base, nullptr},
    };
    for (const Case& c : cases) {
        g_Deliveries.clear();
        MessagePayload payload;
        payload.type = 0;
        payload.intValue = 42;
        SendMessageToObject(*c.receiver, *c.message, &payload);
        const std::string label = std::string(c.message->messageName) + " to " + c.receiver->GetClassName();
        if (c.handler == nullptr) {
            EXPECT_TRUE(g_Deliveries.empty()) << label;
            continue;
        }
        ASSERT_EQ(1u, g_Deliveries.size()) << label;
        EXPECT_EQ(c.handler, g_Deliveries[0].handler) << label;
        EXPECT_EQ(c.receiver, g_Deliveries[0].receiver) << label;
        EXPECT_EQ(c.message->messageID, g_Deliveries[0].messageID) << label;
        EXPECT_EQ(42, g_Deliveries[0].value) << label;
    }
}

TEST_F(MessageTest, AHandlerWithAnotherParameterTypeIsLoggedAndUnsupported)
{
    RegisterAndFinish();
    const MessageRegistry& registry = *GetMessageSupportTable();
    EXPECT_FALSE(registry.IsSupported(kColliderClassID, kOnTriggerEnter.messageID));
    EXPECT_TRUE(registry.IsSupported(MessageBaseObject::kClassID, kOnTriggerEnter.messageID));
    EXPECT_TRUE(registry.IsSupported(MessageDerivedObject::kClassID, kOnTriggerStay.messageID)); // declared 0
    const std::string expected = "The message: OnTriggerEnter in the class with classID: 56 uses a parameter type "
                                 "that is different from the message's parameter type: 53 != 56.";
    EXPECT_EQ(std::vector<std::string>{expected}, m_Capture->messages);
}

TEST_F(MessageTest, AFallbackTakesExactlyTheScriptReceivableMessages)
{
    RegisterAndFinish();
    const MessageRegistry& registry = *GetMessageSupportTable();
    MessageScriptObject* script = Create<MessageScriptObject>();
    const int32_t scriptClass = MessageScriptObject::kClassID;
    for (int32_t id = 0; id < registry.GetMessageCount(); ++id) {
        const bool receivable = (registry.GetMessageIdentifier(id)->options & kMessageScriptReceivable) != 0;
        EXPECT_EQ(receivable, registry.IsSupported(scriptClass, id)) << registry.GetMessageName(id);
        EXPECT_EQ(receivable, HasMessageReceiver(registry, script, scriptClass, id)) << registry.GetMessageName(id);
    }
    script->handlesMessages = false;
    EXPECT_FALSE(HasMessageReceiver(registry, script, scriptClass, kOnApplicationPause.messageID));
    // An own handler answers without asking the fallback's check.
    EXPECT_TRUE(HasMessageReceiver(registry, script, MessageBaseObject::kClassID, kOnLayersChanged.messageID));

    MessagePayload payload;
    payload.type = kMessageParameterBool;
    payload.intValue = 0;
    payload.boolValue = true;
    SendMessageToObject(*script, kOnApplicationPause, &payload);
    SendMessageToObject(*script, kOnLayersChanged, &payload); // not script-receivable
    ASSERT_EQ(1u, g_Deliveries.size());
    EXPECT_EQ(kFallback, g_Deliveries[0].handler);
    EXPECT_EQ(kOnApplicationPause.messageID, g_Deliveries[0].messageID);
}

TEST_F(MessageTest, TheTableCoversEveryRegisteredClassAndRegistrationClosesAtFinish)
{
    RegisterAndFinish();
    const MessageRegistry& registry = *GetMessageSupportTable();
    int32_t highest = 0;
    for (int32_t id = 0; id < kClassIDBound; ++id)
        if (FindTypeInfoByClassID(id) != nullptr)
            highest = id;
    EXPECT_EQ(highest + 1, registry.classCount);
    EXPECT_GE(registry.classCount, GetMaxComponentClassID() + 1);
    EXPECT_EQ(static_cast<size_t>((registry.classCount * 71 + 31) / 32), registry.supportBits.size());

    MessageDerivedObject* derived = Create<MessageDerivedObject>();
    RegisterMessageHandler(MessageDerivedObject::kClassID, kOnBecameVisible, &Record<kLate>, 0);
    SendMessageToObject(*derived, kOnBecameVisible, nullptr);
    EXPECT_TRUE(g_Deliveries.empty());
    EXPECT_FALSE(registry.IsSupported(MessageDerivedObject::kClassID, kOnBecameVisible.messageID));
}

TEST_F(MessageTest, RegistrationsThatCannotBeHonouredAreRefusedWithAnError)
{
    RegisterMessageHandler(MessageBaseObject::kClassID, kOnDestroyedComponent, &Record<kBase>, 0); // no id
    RegisterMessageHandler(kClassIDBound, kOnLayersChanged, &Record<kBase>, 0);
    CleanupMessageRegistry();
    RegisterMessageHandler(MessageBaseObject::kClassID, kOnLayersChanged, &Record<kBase>, 0); // no registry
    FinishMessageRegistration();
    ASSERT_EQ(4u, m_Capture->messages.size());
    EXPECT_EQ("A message handler was registered for a message that has no message id.", m_Capture->messages[0]);
    EXPECT_EQ(nullptr, GetMessageSupportTable());
    MessageBaseObject* base = Create<MessageBaseObject>();
    SendMessageToObject(*base, kOnLayersChanged, nullptr);
    EXPECT_TRUE(g_Deliveries.empty());
}

} // namespace
