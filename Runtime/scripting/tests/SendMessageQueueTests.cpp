#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/ios/SendMessageQueue.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/scripting/tests/ScriptingTestSupport.h"
#include "Runtime/testing/ConsoleCapture.h"
#include "Scripting/VorlaEngine/EngineObjects.h"

namespace QueuedMessageScripts {
using System::String;
using VorlaEngine::ScriptBehaviour;
std::vector<std::string> gReceived;

class First : public ScriptBehaviour
{
    TARNIC_CLASS(First, ScriptBehaviour)
    void OnNative(Ref<String> text) { gReceived.push_back("First " + tarnic_string_to_utf8(text.Get())); }
    void Destroy(Ref<String>)
    {
        gReceived.push_back("First.Destroy");
        ::DestroyObjectImmediate(static_cast<::ScriptBehaviour*>(m_NativeObject)->GetGameObjectPtr());
    }
};

class Second : public ScriptBehaviour
{
    TARNIC_CLASS(Second, ScriptBehaviour)
    void OnNative(Ref<String> text) { gReceived.push_back("Second " + tarnic_string_to_utf8(text.Get())); }
    void Destroy(Ref<String>) { gReceived.push_back("Second.Destroy"); }
};
} // namespace QueuedMessageScripts

using namespace QueuedMessageScripts;

TARNIC_DEFINE_CLASS(QueuedMessageScripts::First, "QueuedMessageScripts", "First", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, First, OnNative);
    TARNIC_METHOD(b, First, Destroy);
})
TARNIC_DEFINE_CLASS(QueuedMessageScripts::Second, "QueuedMessageScripts", "Second", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Second, OnNative);
    TARNIC_METHOD(b, Second, Destroy);
})

namespace {
ScriptingClassPtr ClassOf(const char* name)
{
    return ManagedClassFromNamespaceAndName("QueuedMessageScripts", name);
}

class SendMessageQueueTest : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        gReceived.clear();
        m_Console.emplace(ConsoleCapture::kAllOutput);
    }
    void TearDown() override
    {
        m_Console.reset();
        LoadedLevelTest::TearDown();
    }

    std::optional<ConsoleCapture> m_Console;
};

TEST_F(SendMessageQueueTest, FramesDeliverToEveryScriptInComponentOrder)
{
    std::vector<::ScriptBehaviour*> scripts = LoadLevel({ClassOf("First"), ClassOf("Second")}, true);
    ASSERT_EQ(2u, scripts.size());
    QueueSendMessage("Ship", "OnNative", "hello");
    QueueSendMessage("Ship", "Missing", "x");
    QueueSendMessage("Nobody", "OnNative", "x");
    EXPECT_TRUE(gReceived.empty()); // nothing before the frame
    Frame();
    EXPECT_EQ((std::vector<std::string>{"First hello", "Second hello"}), gReceived);
    EXPECT_EQ((std::vector<std::string>{"SendMessage: object Ship does not have receiver for function Missing!\n",
                                        "SendMessage: object Nobody not found!\n"}),
              m_Console->Lines());
    EXPECT_EQ(0u, GetSendMessageQueue().Count());

    // An inactive target is not found.
    gReceived.clear();
    m_Console->Clear();
    scripts[0]->GetGameObjectPtr()->Deactivate(0);
    QueueSendMessage("Ship", "OnNative", "late");
    Frame();
    EXPECT_TRUE(gReceived.empty());
    EXPECT_EQ((std::vector<std::string>{"SendMessage: object Ship not found!\n"}), m_Console->Lines());
}

TEST_F(SendMessageQueueTest, AReceiverDestroyingItsObjectStopsTheRest)
{
    LoadLevel({ClassOf("First"), ClassOf("Second")}, true);
    QueueSendMessage("Ship", "Destroy", "");
    Frame();
    EXPECT_EQ((std::vector<std::string>{"First.Destroy"}), gReceived);
    EXPECT_TRUE(m_Console->Lines().empty());
}

TEST_F(SendMessageQueueTest, ArgumentsBecomeManagedValuesUpToTenLevelsDeep)
{
    SendMessageArgument number;
    number.type = kSendMessageArgumentInt;
    number.intValue = 42;
    EXPECT_EQ(42, *static_cast<int32_t*>(ManagedObjectUnbox(SendMessageArgumentToManaged(number))));
    SendMessageArgument real;
    real.type = kSendMessageArgumentFloat;
    real.floatValue = 2.5f;
    EXPECT_EQ(2.5f, *static_cast<float*>(ManagedObjectUnbox(SendMessageArgumentToManaged(real))));
    SendMessageArgument none;
    none.type = 7;
    EXPECT_EQ(nullptr, SendMessageArgumentToManaged(none));

    // Twelve arrays, each holding the next: the top one is level 1; the element of level 10
    // (the eleventh array) arrives null.
    SendMessageArgument nested;
    nested.type = kSendMessageArgumentArray;
    for (int i = 0; i < 11; ++i) {
        SendMessageArgument outer;
        outer.type = kSendMessageArgumentArray;
        outer.elements.push_back(nested);
        nested = outer;
    }
    ScriptingObjectPtr value = SendMessageArgumentToManaged(nested);
    int levels = 0;
    while (value != nullptr) {
        ++levels;
        ASSERT_EQ(1, ManagedArrayLength(reinterpret_cast<ScriptingArrayPtr>(value)));
        value = ManagedArrayGetReference(reinterpret_cast<ScriptingArrayPtr>(value), 0);
    }
    EXPECT_EQ(10, levels);
}

} // namespace
