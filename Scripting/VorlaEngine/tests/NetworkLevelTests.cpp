// Legacy multiplayer as scripts see it: players and view ids answered by a server on
// 127.0.0.1, and the managed bit stream over the engine's serializer.
#include <gtest/gtest.h>

#include <string>

#include "Platform/raknet/BitStream.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/network/BitStream.h"
#include "Runtime/network/NetworkAddress.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Scripting/VorlaEngine/network/NetworkTypes.h"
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
    const int32_t returned = TARNIC_ICALL(GetOwner, "VorlaEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner("
                                                    "VorlaEngine.NetworkViewID&,VorlaEngine.NetworkPlayer&)")(&id,
                                                                                                            &owner);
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

} // namespace
