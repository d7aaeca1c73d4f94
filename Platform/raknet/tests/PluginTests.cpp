// The punch-through and NAT type plug-ins against their loopback services.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/raknet/NatPunchthroughClient.h"
#include "Platform/raknet/NatTypeDetectionClient.h"
#include "Platform/raknet/RakPeerInterface.h"
#include "Platform/raknet/tests/LoopbackServices.h"
#include "Platform/raknet/tests/TestPeers.h"

namespace {

using namespace RakNet;

using raknet_test_peers::PeerPtr;
using raknet_test_peers::StartPeer;

// Receives on the peers and pumps the service until peer `watch` gets id; the packet.
Packet* PumpUntil(loopback::Service& service, RakPeerInterface& watch, RakPeerInterface* other, uint8_t id,
                  std::vector<uint8_t>* otherIds = nullptr, RakNetTime ms = 3000)
{
    const RakNetTime end = GetTime() + ms;
    while (GetTime() < end) {
        service.Pump();
        if (other != nullptr) {
            while (Packet* p = other->Receive()) {
                if (otherIds != nullptr)
                    otherIds->push_back(p->data[0]);
                other->DeallocatePacket(p);
            }
        }
        if (Packet* packet = watch.Receive()) {
            if (packet->data[0] == id)
                return packet;
            watch.DeallocatePacket(packet);
        }
        RakSleep(1);
    }
    return nullptr;
}

void Connect(loopback::Service& service, RakPeerInterface& peer)
{
    ASSERT_TRUE(peer.Connect("127.0.0.1", service.Address().port, nullptr, 0, 0, 12, 50));
    Packet* accepted = PumpUntil(service, peer, nullptr, ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_NE(nullptr, accepted);
    peer.DeallocatePacket(accepted);
}

TEST(NatPunchthroughClient, OpensAPathOrReportsTheTargetMissing)
{
    loopback::Facilitator facilitator;
    PeerPtr client = StartPeer();
    PeerPtr server = StartPeer();
    NatPunchthroughClient clientPunch;
    NatPunchthroughClient serverPunch;
    client->AttachPlugin(&clientPunch);
    server->AttachPlugin(&serverPunch);
    Connect(facilitator, *client);
    Connect(facilitator, *server);

    // A GUID nobody has: 69 with that GUID.
    RakNetGUID nobody;
    nobody.g = 12345;
    ASSERT_TRUE(clientPunch.OpenNAT(nobody, facilitator.Address()));
    Packet* missing = PumpUntil(facilitator, *client, nullptr, ID_NAT_TARGET_NOT_CONNECTED);
    ASSERT_NE(nullptr, missing);
    BitStream in(missing->data, missing->length);
    in.IgnoreBits(8);
    uint64_t guid = 0;
    ASSERT_TRUE(in.Read(guid));
    EXPECT_EQ(12345u, guid);
    client->DeallocatePacket(missing);

    // The server's GUID: 74 on both sides, second byte 1 on the asking side.
    const RakNetGUID serverGuid = server->GetGuidFromSystemAddress(UNASSIGNED_SYSTEM_ADDRESS);
    ASSERT_TRUE(clientPunch.OpenNAT(serverGuid, facilitator.Address()));
    std::vector<uint8_t> serverIds;
    Packet* done = PumpUntil(facilitator, *client, server.get(), ID_NAT_PUNCHTHROUGH_SUCCEEDED, &serverIds);
    ASSERT_NE(nullptr, done);
    EXPECT_EQ(1, done->data[1]);
    EXPECT_EQ(server->GetInternalID(), done->systemAddress);
    EXPECT_EQ(serverGuid, done->guid);
    client->DeallocatePacket(done);
    const RakNetTime end = GetTime() + 1000;
    while (std::find(serverIds.begin(), serverIds.end(), ID_NAT_PUNCHTHROUGH_SUCCEEDED) == serverIds.end() &&
           GetTime() < end) {
        while (Packet* p = server->Receive()) {
            serverIds.push_back(p->data[0]);
            server->DeallocatePacket(p);
        }
        RakSleep(1);
    }
    EXPECT_NE(serverIds.end(), std::find(serverIds.begin(), serverIds.end(), ID_NAT_PUNCHTHROUGH_SUCCEEDED));

    // Not connected to the facilitator: refused at once.
    PeerPtr alone = StartPeer();
    NatPunchthroughClient alonePunch;
    alone->AttachPlugin(&alonePunch);
    EXPECT_FALSE(alonePunch.OpenNAT(serverGuid, facilitator.Address()));
    alone->DetachPlugin(&alonePunch);
    EXPECT_EQ(nullptr, alonePunch.GetPeer());
}

TEST(NatPunchthroughClient, ATargetThatNeverAnswersFailsOnTheAskingSide)
{
    loopback::Facilitator facilitator;
    PeerPtr client = StartPeer();
    PeerPtr server = StartPeer();
    NatPunchthroughClient punch;
    punch.SetPunchTimeout(200);
    client->AttachPlugin(&punch);
    Connect(facilitator, *client);
    Connect(facilitator, *server);
    // The server's pongs are all lost.
    server->SetOutgoingDatagramFilter([](uint32_t, const uint8_t* data, size_t) { return data[3] == 6; });
    ASSERT_TRUE(punch.OpenNAT(server->GetGuidFromSystemAddress(UNASSIGNED_SYSTEM_ADDRESS), facilitator.Address()));
    Packet* failed = PumpUntil(facilitator, *client, server.get(), ID_NAT_PUNCHTHROUGH_FAILED);
    ASSERT_NE(nullptr, failed);
    ASSERT_EQ(2u, failed->length);
    EXPECT_EQ(0x80, failed->data[1] & 0x80); // this side asked
    EXPECT_EQ(server->GetInternalID(), failed->systemAddress);
    client->DeallocatePacket(failed);
}

TEST(NatTypeDetectionClient, TheTestersAnswerReachesTheApplication)
{
    loopback::NatTypeTester tester;
    tester.natType = 3;
    PeerPtr peer = StartPeer();
    NatTypeDetectionClient detection;
    peer->AttachPlugin(&detection);
    EXPECT_FALSE(detection.DetectNATType(tester.Address()));
    Connect(tester, *peer);
    ASSERT_TRUE(detection.DetectNATType(tester.Address()));
    Packet* result = PumpUntil(tester, *peer, nullptr, ID_NAT_TYPE_DETECTION_RESULT);
    ASSERT_NE(nullptr, result);
    ASSERT_EQ(2u, result->length);
    EXPECT_EQ(3, result->data[1]);
    peer->DeallocatePacket(result);
    peer->DetachPlugin(&detection);
}

} // namespace

namespace {

TEST(LightweightDatabaseClient, RowsAreAddedQueriedAndRemoved)
{
    loopback::Database database;
    database.tagLength = 3;
    PeerPtr peer = StartPeer();
    LightweightDatabaseClient client;
    client.SetRequestTag({2, 0, 0});
    peer->AttachPlugin(&client);
    Connect(database, *peer);
    const SystemAddress at = database.Address();

    std::vector<DatabaseCellUpdate> cells(3);
    cells[0].columnName = "Game name";
    cells[0].columnType = STRING;
    cells[0].cellValue.c = "Arena";
    cells[1].columnName = "Port";
    cells[1].cellValue.i = 25000;
    cells[2].columnName = "IP address";
    cells[2].columnType = BINARY;
    cells[2].cellValue.c = std::string("10.0.0.1\0\0\0\0\0\0\0\0", 16);
    ASSERT_TRUE(client.UpdateRow("game", "", RUM_UPDATE_OR_ADD_ROW, false, 0, cells, at, false));
    ASSERT_TRUE(client.QueryTable("game", "", {}, {}, at, false));
    Packet* reply = PumpUntil(database, *peer, nullptr, ID_DATABASE_QUERY_REPLY);
    ASSERT_NE(nullptr, reply);
    BitStream in(reply->data, reply->length);
    in.IgnoreBits(8);
    DataTable table;
    ASSERT_TRUE(table.Deserialize(in));
    ASSERT_EQ(3u, table.columns.size());
    ASSERT_EQ(1u, table.rows.size());
    EXPECT_EQ("Arena", table.rows[0].cells[table.ColumnIndex("Game name")].c);
    EXPECT_EQ(25000.0, table.rows[0].cells[table.ColumnIndex("Port")].i);
    EXPECT_EQ(16u, table.rows[0].cells[table.ColumnIndex("IP address")].c.size());
    peer->DeallocatePacket(reply);
    // Every shorter form of the reply is refused whole.
    BitStream whole;
    table.Serialize(whole);
    for (uint32_t bits = 0; bits < whole.GetNumberOfBitsUsed(); bits += 7) {
        BitStream cut;
        cut.Write(whole, bits);
        DataTable partial;
        EXPECT_FALSE(partial.Deserialize(cut));
        EXPECT_TRUE(partial.rows.empty());
    }

    ASSERT_TRUE(client.RemoveRow("game", "", table.rows[0].id, at, false));
    ASSERT_TRUE(client.QueryTable("nothing", "", {}, {}, at, false));
    Packet* unknown = PumpUntil(database, *peer, nullptr, ID_DATABASE_UNKNOWN_TABLE);
    EXPECT_NE(nullptr, unknown);
    peer->DeallocatePacket(unknown);
    EXPECT_TRUE(database.tables["game"].rows.empty());
    database.password = "pw";
    ASSERT_TRUE(client.QueryTable("game", "", {}, {}, at, false));
    Packet* refused = PumpUntil(database, *peer, nullptr, ID_DATABASE_INCORRECT_PASSWORD);
    EXPECT_NE(nullptr, refused);
    peer->DeallocatePacket(refused);
    peer->DetachPlugin(&client);
}

} // namespace
