// Legacy multiplayer as scripts see it: players and view ids answered by a server on
// 127.0.0.1, the managed bit stream over the engine's serializer, and a script's state
// going from a server's view to a client's through the player loop.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/StringCompressor.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/network/BitStream.h"
#include "Runtime/network/NetworkAddress.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkView.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/network/NetworkTypes.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

using EngineApiObjects::Thrown;
using EngineApiObjects::Utf8;

namespace {

using VorlaEngine::NetworkMessageInfo;
using VorlaEngine::NetworkPlayer;
using VorlaEngine::NetworkViewID;

NetworkViewID ViewID(uint32_t prefix, uint32_t id, int32_t type)
{
    NetworkViewID viewID;
    viewID.a = prefix;
    viewID.b = id;
    viewID.c = type;
    return viewID;
}

class NetworkScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = static_cast<NetworkManager*>(
            CreateObjectByClassID(NetworkManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Manager->Reset();
        m_Manager->SetBindHost("127.0.0.1");
        SetManagerInContext(ManagerContext::kNetworkManager, m_Manager);
    }
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kNetworkManager, nullptr);
        DestroySingleObject(m_Manager);
    }

    NetworkManager* m_Manager = nullptr;
};

TEST_F(NetworkScriptTest, PlayersReportTheLocalPeerOrTheConnectionLayer)
{
    ASSERT_EQ(0, m_Manager->InitializeServer(4, 0));
    const int32_t local = m_Manager->GetPlayerID();
    ASSERT_NE(0, m_Manager->GetPort());

    const struct
    {
        int32_t index;
        std::string ip;
        int32_t port;
        std::string guid;
    } cases[] = {
        {local, ::NetworkPlayer::Internal_GetLocalIP(), m_Manager->GetPort(), m_Manager->GetLocalGUID()},
        {57, "", 0, "0"}, // no such player
        {local + 1, "", 0, "0"},
    };
    for (const auto& row : cases) {
        const NetworkPlayer player = NetworkPlayer::FromIndex(row.index);
        EXPECT_EQ(row.ip, Utf8(player.get_ipAddress())) << row.index;
        EXPECT_EQ(row.port, player.get_port()) << row.index;
        EXPECT_EQ(row.guid, Utf8(player.get_guid())) << row.index;
        EXPECT_EQ(std::to_string(row.index), Utf8(player.ToString()));
    }
    EXPECT_FALSE(m_Manager->GetLocalGUID().empty());
    EXPECT_EQ(-1, NetworkPlayer::get_unassigned().index);

    // Equality by index, and only with a boxed player.
    const NetworkPlayer five = NetworkPlayer::FromIndex(5);
    EXPECT_TRUE(NetworkPlayer::op_Equality(five, NetworkPlayer::FromIndex(5)));
    EXPECT_TRUE(NetworkPlayer::op_Inequality(five, NetworkPlayer::get_unassigned()));
    EXPECT_TRUE(five.Equals(TarnicBox(NetworkPlayer::FromIndex(5))));
    EXPECT_FALSE(five.Equals(TarnicBox(int32_t(5))));
    EXPECT_FALSE(five.Equals(nullptr));
    EXPECT_EQ(5, five.GetHashCode());

    // A player is not made from an address: one error, index 0.
    LogCapture log;
    const NetworkPlayer made(EngineApiObjects::Text("127.0.0.1"), 25000);
    EXPECT_EQ(0, made.index);
    EXPECT_EQ(1u, log.messages.size());
}

TEST_F(NetworkScriptTest, ViewIDsCompareAndReadThroughTheEngine)
{
    const NetworkViewID unassigned = NetworkViewID::get_unassigned();
    EXPECT_EQ(0u, unassigned.a | unassigned.b | static_cast<uint32_t>(unassigned.c));
    EXPECT_TRUE(NetworkViewID::op_Equality(unassigned, NetworkViewID::get_unassigned()));
    EXPECT_FALSE(NetworkViewID::op_Inequality(unassigned, unassigned));

    const struct
    {
        NetworkViewID id;
        const char* text;
    } texts[] = {
        {unassigned, "AllocatedID: 0"},
        {ViewID(0, 12, 0), "AllocatedID: 12"},
        {ViewID(3, 7, 1), "SceneID: 7 Level Prefix: 3"},
    };
    for (const auto& row : texts)
        EXPECT_EQ(row.text, Utf8(row.id.ToString()));

    // Equality needs all three fields, and Equals a boxed id.
    EXPECT_FALSE(NetworkViewID::op_Equality(ViewID(3, 7, 1), ViewID(4, 7, 1)));
    EXPECT_TRUE(ViewID(3, 7, 1).Equals(TarnicBox(ViewID(3, 7, 1))));
    EXPECT_FALSE(ViewID(0, 5, 0).Equals(TarnicBox(int32_t(5))));
    EXPECT_EQ(3 ^ 7 ^ 1, ViewID(3, 7, 1).GetHashCode());

    // The owner the call writes is the one it returns.
    NetworkViewID id = ViewID(0, 12, 0);
    int32_t owner = 99;
    typedef int32_t (*GetOwner)(NetworkViewID*, int32_t*);
    const int32_t returned =
        TARNIC_ICALL(GetOwner, "VorlaEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner("
                               "VorlaEngine.NetworkViewID&,VorlaEngine.NetworkPlayer&)")(&id, &owner);
    EXPECT_EQ(returned, owner);
    EXPECT_EQ(owner, id.get_owner().index);

    // A message without a view: one error, no view.
    {
        LogCapture log;
        NetworkMessageInfo info = {};
        info.m_ViewID = unassigned;
        EXPECT_EQ(nullptr, info.get_networkView().Get());
        EXPECT_EQ(1u, log.messages.size());
    }
    // An id no view has: the engine's lookup message, no view.
    LogCapture log;
    EXPECT_EQ(nullptr, VorlaEngine::NetworkView::Find(ViewID(0, 12, 0)).Get());
    EXPECT_TRUE(log.Contains("View ID AllocatedID: 12 not found during lookup"));
}

// A managed stream over the engine's serializer of the wire bits.
struct ManagedStream
{
    ManagedStream(RakNet::BitStream& bits, bool reading) : engine(&bits, reading)
    {
        stream = TarnicNew<VorlaEngine::BitStream>();
        stream->m_Ptr = &engine;
    }
    ::BitStream engine;
    Ref<VorlaEngine::BitStream> stream;
};

TEST(BitStreamScripts, ValuesWrittenByOneStreamAreReadEqualByAnother)
{
    using VorlaEngine::Quaternion;
    using VorlaEngine::Vector3;
    typedef void (*SerializeBool)(VorlaEngine::BitStream*, int32_t*);
    const auto serializeb = TARNIC_ICALL(SerializeBool, "VorlaEngine.BitStream::Serializeb(System.Int32&)");

    RakNet::BitStream bits;
    {
        ManagedStream writer(bits, false);
        EXPECT_TRUE(writer.stream->get_isWriting());
        EXPECT_FALSE(writer.stream->get_isReading());
        int32_t flag = 5;
        serializeb(writer.stream.Get(), &flag);
        EXPECT_EQ(1, flag) << "the variable holds the bool sent";
        int32_t number = -123456;
        float single = 2.5f;
        Vector3 vector = {1.0f, -2.0f, 3.5f};
        Quaternion rotation = {0.0f, 0.6f, 0.0f, 0.8f};
        NetworkPlayer player = NetworkPlayer::FromIndex(3);
        NetworkViewID id = ViewID(0, 12, 0);
        Ref<System::String> text = EngineApiObjects::Text("hi");
        char16_t letter = u'A';
        int16_t shortValue = -300;
        writer.stream->Serialize(number);
        writer.stream->Serialize(single);
        writer.stream->Serialize(vector);
        writer.stream->Serialize(rotation);
        writer.stream->Serialize(player);
        writer.stream->Serialize(id);
        writer.stream->Serialize(text);
        writer.stream->Serialize(letter);
        writer.stream->Serialize(shortValue);
        Ref<System::String> none;
        writer.stream->Serialize(none); // null goes as the empty text
    }

    ManagedStream reader(bits, true);
    EXPECT_TRUE(reader.stream->get_isReading());
    bool flag = false;
    int32_t number = 0;
    float single = 0.0f;
    Vector3 vector = {};
    Quaternion rotation = {};
    NetworkPlayer player = NetworkPlayer::get_unassigned();
    NetworkViewID id = {};
    Ref<System::String> text;
    char16_t letter = 0x1234;
    int16_t shortValue = 0;
    Ref<System::String> none;
    reader.stream->Serialize(flag);
    reader.stream->Serialize(number);
    reader.stream->Serialize(single);
    reader.stream->Serialize(vector);
    reader.stream->Serialize(rotation);
    reader.stream->Serialize(player);
    reader.stream->Serialize(id);
    reader.stream->Serialize(text);
    reader.stream->Serialize(letter);
    reader.stream->Serialize(shortValue);
    reader.stream->Serialize(none);
    EXPECT_TRUE(reader.engine.IsOk());
    EXPECT_TRUE(flag);
    EXPECT_EQ(-123456, number);
    EXPECT_EQ(2.5f, single);
    EXPECT_EQ(-2.0f, vector.y);
    EXPECT_EQ(3.5f, vector.z);
    EXPECT_EQ(0.6f, rotation.y);
    EXPECT_EQ(0.8f, rotation.w);
    EXPECT_EQ(3, player.index);
    EXPECT_TRUE(NetworkViewID::op_Equality(ViewID(0, 12, 0), id));
    EXPECT_EQ("hi", Utf8(text));
    EXPECT_EQ(char16_t(0x1241), letter) << "only the first byte is read";
    EXPECT_EQ(-300, shortValue);
    ASSERT_NE(nullptr, none.Get());
    EXPECT_EQ("", Utf8(none));
}

TEST(BitStreamScripts, AStreamWithoutItsSerializerThrows)
{
    Ref<VorlaEngine::BitStream> stream = TarnicNew<VorlaEngine::BitStream>();
    int32_t number = 0;
    EXPECT_EQ("System.NullReferenceException: CHECK_PTR", Thrown([&] { stream->Serialize(number); }));
    EXPECT_EQ("System.NullReferenceException: CHECK_PTR", Thrown([&] { stream->get_isReading(); }));
}

// What the scripts' OnSerializeNetworkView saw, on the writing and the reading side.
struct SerializedState
{
    int writes = 0;
    int reads = 0;
    int32_t writtenFlag = 0; // the bool variable after writing 5
    bool readingFlag = false;
    bool flag = false;
    int32_t number = 0;
    float single = 0.0f;
    VorlaEngine::Vector3 vector = {};
    VorlaEngine::Quaternion rotation = {};
    NetworkPlayer player = {};
    NetworkViewID id = {};
    std::string text;
};
SerializedState s_State;

// The remote calls the client's script received.
struct ReceivedCall
{
    std::string method;
    std::string text;
    int32_t number = 0;
    bool flag = false;
    VorlaEngine::Vector3 vector = {};
    NetworkMessageInfo info = {};
};
std::vector<ReceivedCall> s_Calls;

} // namespace

namespace NetworkScripts {

using VorlaEngine::NetworkMessageInfo;
using VorlaEngine::NetworkPlayer;
using VorlaEngine::NetworkViewID;

class NetworkedScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(NetworkedScript, VorlaEngine::ScriptBehaviour)

    void OnSerializeNetworkView(Ref<VorlaEngine::BitStream> stream, NetworkMessageInfo)
    {
        typedef void (*SerializeBool)(VorlaEngine::BitStream*, int32_t*);
        int32_t flag = 5;
        VorlaEngine::Vector3 vector = {1.0f, -2.0f, 3.5f};
        VorlaEngine::Quaternion rotation = {0.0f, 0.6f, 0.0f, 0.8f};
        NetworkPlayer player = NetworkPlayer::FromIndex(3);
        NetworkViewID id = ViewID(2, 12, 1);
        int32_t number = 77;
        float single = 2.5f;
        Ref<System::String> text = EngineApiObjects::Text("hi");
        const bool reading = stream->get_isReading();
        if (reading)
            flag = 0, vector = {}, rotation = {}, player = {}, id = {}, number = 0, single = 0.0f, text = nullptr;
        TARNIC_ICALL(SerializeBool, "VorlaEngine.BitStream::Serializeb(System.Int32&)")(stream.Get(), &flag);
        stream->Serialize(number);
        stream->Serialize(single);
        stream->Serialize(vector);
        stream->Serialize(rotation);
        stream->Serialize(player);
        stream->Serialize(id);
        stream->Serialize(text);
        if (!reading) {
            ++s_State.writes;
            s_State.writtenFlag = flag;
            return;
        }
        ++s_State.reads;
        s_State.readingFlag = reading;
        s_State.flag = flag != 0;
        s_State.number = number;
        s_State.single = single;
        s_State.vector = vector;
        s_State.rotation = rotation;
        s_State.player = player;
        s_State.id = id;
        s_State.text = Utf8(text);
    }
    void Greet(Ref<System::String> text, int32_t number, bool flag, VorlaEngine::Vector3 vector,
               NetworkMessageInfo info)
    {
        s_Calls.push_back({"Greet", Utf8(text), number, flag, vector, info});
    }
    // Not marked as a remote call.
    void Plain(int32_t number)
    {
        ReceivedCall call;
        call.method = "Plain";
        call.number = number;
        s_Calls.push_back(call);
    }
};

const TarnicClassGetter kRemoteCall[] = {&VorlaEngine::RPC::StaticClass, nullptr};

} // namespace NetworkScripts

TARNIC_DEFINE_CLASS(NetworkScripts::NetworkedScript, "NetworkScripts", "NetworkedScript", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, NetworkScripts::NetworkedScript, OnSerializeNetworkView);
    b.Method<&NetworkScripts::NetworkedScript::Greet>("Greet", NetworkScripts::kRemoteCall);
    TARNIC_METHOD(b, NetworkScripts::NetworkedScript, Plain);
})

namespace {

// A server and a client on 127.0.0.1, each with a loaded script observed by a network view
// of the same id; frames run the player loop once per manager.
class TwoPeerScriptTest : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        s_State = SerializedState();
        s_Calls.clear();
        m_Server = NewManager();
        m_Client = NewManager();
    }
    void TearDown() override
    {
        for (size_t i = 0; i < m_Views.size(); ++i) {
            SetManagerInContext(ManagerContext::kNetworkManager, m_Views[i].second);
            DestroyObjectImmediate(m_Views[i].first);
        }
        SetManagerInContext(ManagerContext::kNetworkManager, nullptr);
        for (NetworkManager* manager : {m_Client, m_Server})
            DestroySingleObject(manager);
        DestroyLevelManagers();
        LoadedLevelTest::TearDown();
    }
    static NetworkManager* NewManager()
    {
        auto* manager = static_cast<NetworkManager*>(
            CreateObjectByClassID(NetworkManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        manager->Reset();
        manager->SetBindHost("127.0.0.1");
        return manager;
    }
    // A loaded script under the manager with a reliable view of allocated id 5 observing it.
    void ObservedScript(NetworkManager* manager)
    {
        ::ScriptBehaviour* script = LoadLevel({NetworkScripts::NetworkedScript::StaticClass()}, true).front();
        SetManagerInContext(ManagerContext::kNetworkManager, manager);
        auto* view = static_cast<::NetworkView*>(
            CreateObjectByClassID(::NetworkView::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        view->Reset();
        view->SetStateSynchronization(1);
        view->SetObserved(script);
        script->GetGameObject().AppendComponent(*view);
        ::NetworkViewID id;
        id.SetAllocatedID(5);
        view->SetViewID(id);
        m_Views.emplace_back(view, manager);
    }
    // Frames of both peers until done() holds; at most about four seconds.
    template <class Done> bool RunUntil(Done done)
    {
        for (int i = 0; i < 1000; ++i) {
            for (NetworkManager* manager : {m_Server, m_Client}) {
                SetManagerInContext(ManagerContext::kNetworkManager, manager);
                Frame();
            }
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    NetworkManager* m_Server = nullptr;
    NetworkManager* m_Client = nullptr;
    std::vector<std::pair<::NetworkView*, NetworkManager*>> m_Views;
};

TEST_F(TwoPeerScriptTest, AScriptsStateReachesTheOtherPeerThroughItsSerializeMethod)
{
    ASSERT_EQ(0, m_Server->InitializeServer(4, 0));
    ASSERT_EQ(0, m_Client->Connect("127.0.0.1", m_Server->GetPort(), ""));
    ASSERT_TRUE(RunUntil([&] { return m_Client->IsClient() && m_Server->GetConnectionCount() == 1; }));
    ObservedScript(m_Server);
    ObservedScript(m_Client);
    ASSERT_TRUE(RunUntil([&] { return s_State.reads > 0; }));

    EXPECT_GT(s_State.writes, 0);
    EXPECT_EQ(1, s_State.writtenFlag) << "the written bool variable holds 1";
    EXPECT_TRUE(s_State.readingFlag);
    EXPECT_TRUE(s_State.flag);
    EXPECT_EQ(77, s_State.number);
    EXPECT_EQ(2.5f, s_State.single);
    EXPECT_EQ(1.0f, s_State.vector.x);
    EXPECT_EQ(-2.0f, s_State.vector.y);
    EXPECT_EQ(3.5f, s_State.vector.z);
    EXPECT_EQ(0.6f, s_State.rotation.y);
    EXPECT_EQ(0.8f, s_State.rotation.w);
    EXPECT_EQ(3, s_State.player.index);
    EXPECT_TRUE(NetworkViewID::op_Equality(ViewID(2, 12, 1), s_State.id));
    EXPECT_EQ("hi", s_State.text);
}

// A call from the server to the view's script on the client: the view id, then the
// arguments as the wire carries them.
TEST_F(TwoPeerScriptTest, AScriptReceivesARemoteCallFromTheOtherPeer)
{
    ASSERT_EQ(0, m_Server->InitializeServer(4, 0));
    ASSERT_EQ(0, m_Client->Connect("127.0.0.1", m_Server->GetPort(), ""));
    ASSERT_TRUE(RunUntil([&] { return m_Client->IsClient() && m_Server->GetConnectionCount() == 1; }));
    ObservedScript(m_Server);
    ObservedScript(m_Client);
    ::NetworkView::RegisterRPCName("Greet");
    ::NetworkView::RegisterRPCName("Plain");

    auto call = [&](const char* name, auto writeArguments) {
        RakNet::BitStream bits;
        ::NetworkViewID id;
        id.SetAllocatedID(5);
        id.Write(bits);
        uint8_t mode = 0;
        bits.WriteBits(&mode, 3, true);
        writeArguments(bits);
        m_Server->SendRPCToOthers(name, bits, RakNet::HIGH_PRIORITY, RakNet::UNASSIGNED_SYSTEM_ADDRESS, nullptr, 0);
    };
    call("Greet", [](RakNet::BitStream& bits) {
        RakNet::StringCompressor::Instance()->EncodeString("hello", 4096, &bits, 0);
        ::BitStream writer(&bits, false);
        int32_t number = 42;
        bool flag = true;
        Vector3f vector(1.0f, 2.0f, 3.0f);
        writer.Serializei(number);
        writer.Serializeb(flag);
        writer.Serializev(vector, 0.0f);
    });
    ASSERT_TRUE(RunUntil([&] { return !s_Calls.empty(); }));
    ASSERT_EQ(1u, s_Calls.size());
    EXPECT_EQ("Greet", s_Calls[0].method);
    EXPECT_EQ("hello", s_Calls[0].text);
    EXPECT_EQ(42, s_Calls[0].number);
    EXPECT_TRUE(s_Calls[0].flag);
    EXPECT_EQ(3.0f, s_Calls[0].vector.z);
    EXPECT_TRUE(NetworkViewID::op_Equality(ViewID(0, 5, 0), s_Calls[0].info.m_ViewID));
    EXPECT_EQ(m_Client->GetIndexFromAddress(m_Client->GetServerAddress()), s_Calls[0].info.m_Sender.index);

    // A method without the attribute is not run; the receiver logs why.
    LogCapture log;
    call("Plain", [](RakNet::BitStream& bits) {
        ::BitStream writer(&bits, false);
        int32_t number = 7;
        writer.Serializei(number);
    });
    ASSERT_TRUE(RunUntil([&] { return log.Contains("'Plain' of 'NetworkedScript'"); }));
    EXPECT_EQ(1u, s_Calls.size());
}

} // namespace
