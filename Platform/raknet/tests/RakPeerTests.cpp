// Two peers in one process on 127.0.0.1: hand-shake and refusals, disconnection and
// loss, pings, large and ordered messages through a lossy link, remote calls, timestamps
// and malformed datagrams.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/RakPeerInterface.h"
#include "Platform/raknet/tests/TestPeers.h"

namespace {

using namespace RakNet;

constexpr uint8_t kUserMessage = ID_USER_PACKET_ENUM + 3;

using raknet_test_peers::PeerPtr;
using raknet_test_peers::StartPeer;

uint8_t IdOf(const Packet* packet)
{
    if (packet->length > 9 && packet->data[0] == ID_TIMESTAMP)
        return packet->data[9];
    return packet->data[0];
}

// The first packet with the id within the time; others are dropped. Null on time-out.
Packet* WaitFor(RakPeerInterface& peer, uint8_t id, RakNetTime ms = 3000, bool runCalls = true)
{
    const RakNetTime end = GetTime() + ms;
    while (GetTime() < end) {
        Packet* packet = runCalls ? peer.Receive() : peer.ReceiveIgnoreRPC();
        if (packet == nullptr) {
            RakSleep(1);
            continue;
        }
        if (packet->length > 0 && IdOf(packet) == id)
            return packet;
        peer.DeallocatePacket(packet);
    }
    return nullptr;
}

bool Expect(RakPeerInterface& peer, uint8_t id, RakNetTime ms = 3000)
{
    Packet* packet = WaitFor(peer, id, ms);
    if (packet == nullptr)
        return false;
    peer.DeallocatePacket(packet);
    return true;
}

// The index after kUserMessage of each such packet, until count arrived or the time passed.
std::vector<uint32_t> ReceiveIndices(RakPeerInterface& peer, size_t count, RakNetTime ms)
{
    std::vector<uint32_t> got;
    const RakNetTime end = GetTime() + ms;
    while (got.size() < count && GetTime() < end) {
        Packet* packet = peer.Receive();
        if (packet == nullptr) {
            RakSleep(1);
            continue;
        }
        if (packet->data[0] == kUserMessage) {
            BitStream in(packet->data, packet->length);
            in.IgnoreBits(8);
            uint32_t index = 0;
            if (in.Read(index))
                got.push_back(index);
        }
        peer.DeallocatePacket(packet);
    }
    return got;
}

SystemAddress AddressOf(const RakPeerInterface& peer)
{
    return peer.GetInternalID();
}

void ConnectPair(RakPeerInterface& server, RakPeerInterface& client, const char* password = nullptr)
{
    const SystemAddress at = AddressOf(server);
    ASSERT_TRUE(client.Connect("127.0.0.1", at.port, password, password ? int32_t(strlen(password)) : 0, 0, 12, 50));
    ASSERT_TRUE(Expect(client, ID_CONNECTION_REQUEST_ACCEPTED));
    ASSERT_TRUE(Expect(server, ID_NEW_INCOMING_CONNECTION));
}

TEST(RakPeer, ConnectGivesAcceptedAndIncomingWithAddressesAndGuids)
{
    PeerPtr server = StartPeer();
    PeerPtr client = StartPeer();
    EXPECT_TRUE(server->IsActive());
    const SystemAddress serverAddress = AddressOf(*server);
    EXPECT_EQ("127.0.0.1", serverAddress.ToString(false));
    EXPECT_NE(0, serverAddress.port);
    EXPECT_EQ("127.0.0.1:" + std::to_string(serverAddress.port), serverAddress.ToString());

    ASSERT_TRUE(client->Connect("127.0.0.1", serverAddress.port, nullptr, 0));
    Packet* accepted = WaitFor(*client, ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_NE(nullptr, accepted);
    EXPECT_EQ(serverAddress, accepted->systemAddress);
    EXPECT_EQ(server->GetGuidFromSystemAddress(UNASSIGNED_SYSTEM_ADDRESS), accepted->guid);
    client->DeallocatePacket(accepted);
    Packet* incoming = WaitFor(*server, ID_NEW_INCOMING_CONNECTION);
    ASSERT_NE(nullptr, incoming);
    EXPECT_EQ(AddressOf(*client), incoming->systemAddress);
    const RakNetGUID clientGuid = client->GetGuidFromSystemAddress(UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(clientGuid, incoming->guid);
    EXPECT_EQ(std::to_string(clientGuid.g), clientGuid.ToString());
    server->DeallocatePacket(incoming);

    EXPECT_TRUE(client->IsConnected(serverAddress));
    EXPECT_EQ(1, server->NumberOfConnections());
    EXPECT_EQ(AddressOf(*client), client->GetExternalID(serverAddress));
    EXPECT_EQ(clientGuid, server->GetGuidFromSystemAddress(AddressOf(*client)));
    EXPECT_EQ(AddressOf(*client), server->GetSystemAddressFromGuid(clientGuid));
    EXPECT_EQ("UNASSIGNED_SYSTEM_ADDRESS", UNASSIGNED_SYSTEM_ADDRESS.ToString());
    EXPECT_EQ("UNASSIGNED_RAKNET_GUID", UNASSIGNED_RAKNET_GUID.ToString());
}

TEST(RakPeer, RefusedConnections)
{
    // Wrong password, a full server, a second connect, and nobody answering.
    PeerPtr server = StartPeer(4, 1);
    server->SetIncomingPassword("secret", 6);
    char stored[16];
    int32_t storedLength = sizeof(stored);
    server->GetIncomingPassword(stored, &storedLength);
    EXPECT_EQ("secret", std::string(stored, storedLength));
    const uint16_t port = AddressOf(*server).port;

    PeerPtr wrong = StartPeer();
    ASSERT_TRUE(wrong->Connect("127.0.0.1", port, "guess", 5, 0, 12, 50));
    EXPECT_TRUE(Expect(*wrong, ID_INVALID_PASSWORD));
    EXPECT_FALSE(wrong->IsConnected(AddressOf(*server), true));

    PeerPtr first = StartPeer();
    ConnectPair(*server, *first, "secret");
    PeerPtr second = StartPeer();
    ASSERT_TRUE(second->Connect("127.0.0.1", port, "secret", 6, 0, 12, 50));
    EXPECT_TRUE(Expect(*second, ID_NO_FREE_INCOMING_CONNECTIONS));

    ASSERT_TRUE(first->Connect("127.0.0.1", port, "secret", 6));
    EXPECT_TRUE(Expect(*first, ID_ALREADY_CONNECTED));
    EXPECT_TRUE(first->IsConnected(AddressOf(*server)));

    // A socket that never answers: three attempts 20 ms apart, then 15.
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    socklen_t length = sizeof(address);
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    PeerPtr lonely = StartPeer();
    ASSERT_TRUE(lonely->Connect("127.0.0.1", ntohs(address.sin_port), nullptr, 0, 0, 3, 20));
    EXPECT_FALSE(lonely->Connect("127.0.0.1", ntohs(address.sin_port), nullptr, 0)); // already in progress
    EXPECT_TRUE(Expect(*lonely, ID_CONNECTION_ATTEMPT_FAILED, 2000));
    close(silent);

    EXPECT_FALSE(lonely->Connect("not an address", 1000, nullptr, 0));
    EXPECT_FALSE(lonely->Connect("127.0.0.1", 0, nullptr, 0));
}

TEST(RakPeer, CloseGivesDisconnectionAndSilenceGivesLoss)
{
    PeerPtr server = StartPeer();
    PeerPtr client = StartPeer();
    ConnectPair(*server, *client);
    client->CloseConnection(AddressOf(*server), true);
    Packet* notice = WaitFor(*server, ID_DISCONNECTION_NOTIFICATION);
    ASSERT_NE(nullptr, notice);
    EXPECT_EQ(AddressOf(*client), notice->systemAddress);
    server->DeallocatePacket(notice);
    EXPECT_FALSE(client->IsConnected(AddressOf(*server)));

    // Silence: the server's datagrams are all dropped; the client times out.
    PeerPtr quiet = StartPeer();
    ConnectPair(*server, *quiet);
    quiet->SetTimeoutTime(300, UNASSIGNED_SYSTEM_ADDRESS);
    server->SetOutgoingDatagramFilter([](uint32_t, const uint8_t*, size_t) { return true; });
    const RakNetTime start = GetTime();
    Packet* lost = WaitFor(*quiet, ID_CONNECTION_LOST, 3000);
    ASSERT_NE(nullptr, lost);
    EXPECT_GE(GetTime() - start, 250u);
    EXPECT_EQ(AddressOf(*server), lost->systemAddress);
    quiet->DeallocatePacket(lost);
    EXPECT_FALSE(quiet->IsConnected(AddressOf(*server)));

    // Shut down with a wait: the other side hears of it.
    server->SetOutgoingDatagramFilter(nullptr);
    PeerPtr leaving = StartPeer();
    ConnectPair(*server, *leaving);
    leaving->Shutdown(500);
    EXPECT_FALSE(leaving->IsActive());
    EXPECT_TRUE(Expect(*server, ID_DISCONNECTION_NOTIFICATION));
}

TEST(RakPeer, PingAnswersWithPong)
{
    PeerPtr server = StartPeer();
    PeerPtr client = StartPeer();
    const RakNetTime before = GetTime();
    ASSERT_TRUE(client->Ping("127.0.0.1", AddressOf(*server).port, false));
    Packet* pong = WaitFor(*client, ID_PONG);
    ASSERT_NE(nullptr, pong);
    ASSERT_EQ(9u, pong->length);
    BitStream in(pong->data, pong->length);
    in.IgnoreBits(8);
    RakNetTime sent = 0;
    ASSERT_TRUE(in.Read(sent));
    EXPECT_GE(sent, before);
    EXPECT_LE(sent, GetTime());
    EXPECT_EQ(AddressOf(*server), pong->systemAddress);
    EXPECT_EQ(server->GetGuidFromSystemAddress(UNASSIGNED_SYSTEM_ADDRESS), pong->guid);
    client->DeallocatePacket(pong);
    // A pong nobody asked for is dropped.
    std::vector<uint8_t> unasked = {'V', 'K', 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2};
    RakPeerInterface::SealDatagram(unasked.data(), unasked.size());
    client->ProcessIncomingDatagram(unasked.data(), unasked.size(), AddressOf(*server));
    EXPECT_FALSE(Expect(*client, ID_PONG, 50));
    // Only when accepting: a server without free slots stays silent.
    server->SetMaximumIncomingConnections(0);
    ASSERT_TRUE(client->Ping("127.0.0.1", AddressOf(*server).port, true));
    EXPECT_FALSE(Expect(*client, ID_PONG, 200));
}

TEST(RakPeer, LargeAndOrderedMessagesArriveWholeAndInOrderThroughLoss)
{
    PeerPtr server = StartPeer();
    PeerPtr client = StartPeer();
    ConnectPair(*server, *client);
    const SystemAddress serverAddress = AddressOf(*server);

    std::vector<char> big(10000);
    big[0] = static_cast<char>(kUserMessage);
    for (size_t i = 1; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(client->Send(big.data(), uint32_t(big.size()), HIGH_PRIORITY, RELIABLE, 0, serverAddress, false));
    Packet* whole = WaitFor(*server, kUserMessage);
    ASSERT_NE(nullptr, whole);
    ASSERT_EQ(big.size(), whole->length);
    EXPECT_EQ(0, std::memcmp(big.data(), whole->data, big.size()));
    server->DeallocatePacket(whole);

    // Every third datagram each way is lost.
    auto lossy = [](uint32_t serial, const uint8_t*, size_t) { return serial % 3 == 2; };
    client->SetOutgoingDatagramFilter(lossy);
    server->SetOutgoingDatagramFilter(lossy);
    for (uint32_t i = 0; i < 200; ++i) {
        BitStream out;
        out.Write(kUserMessage);
        out.Write(i);
        ASSERT_TRUE(client->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 2, serverAddress, false));
        if (i % 20 == 0)
            RakSleep(1); // spread over several datagrams
    }
    const std::vector<uint32_t> got = ReceiveIndices(*server, 200, 5000);
    ASSERT_EQ(200u, got.size());
    for (uint32_t i = 0; i < 200; ++i)
        ASSERT_EQ(i, got[i]);
    EXPECT_TRUE(server->IsConnected(AddressOf(*client)));
}

TEST(RakPeer, SequencedMessagesDropOlderOnes)
{
    PeerPtr server = StartPeer();
    PeerPtr client = StartPeer();
    ConnectPair(*server, *client);
    // Datagrams as the client's would be, the newer one first: the older one is dropped.
    for (uint8_t index : {5, 3, 6}) {
        std::vector<uint8_t> datagram = {
            'V', 'K', 1, 3, 0, 0, 0, 0, UNRELIABLE_SEQUENCED, 1, 0, 0, 0, index, 0, 5, kUserMessage, 0, 0, 0, index};
        RakPeerInterface::SealDatagram(datagram.data(), datagram.size());
        server->ProcessIncomingDatagram(datagram.data(), datagram.size(), AddressOf(*client));
    }
    EXPECT_EQ(std::vector<uint32_t>({5, 6}), ReceiveIndices(*server, 3, 200));
}

struct CallRecord
{
    int calls = 0;
    std::vector<uint8_t> bits;
    uint32_t bitLength = 0;
    SystemAddress sender;
    std::string name;
    RakNetTime remoteTime = 0;
};
CallRecord g_Call;

void RecordCall(RPCParameters* p)
{
    ++g_Call.calls;
    g_Call.bits.assign(p->input, p->input + (p->numberOfBitsOfData + 7) / 8);
    g_Call.bitLength = p->numberOfBitsOfData;
    g_Call.sender = p->sender;
    g_Call.name = p->functionName;
    g_Call.remoteTime = p->remoteTimestamp;
}

TEST(RakPeer, RemoteCallsRunOrComeBackToTheCaller)
{
    PeerPtr server = StartPeer();
    PeerPtr client = StartPeer();
    ConnectPair(*server, *client);
    server->RegisterAsRemoteProcedureCall("Hit", RecordCall);
    g_Call = CallRecord();

    // 13 bits: 1010 1100 1111 1.
    const char bits[2] = {char(0xAC), char(0xF8)};
    const RakNetTime when = GetTime();
    ASSERT_TRUE(client->RPC("Hit", bits, 13, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*server), false, &when));
    const RakNetTime end = GetTime() + 3000;
    while (g_Call.calls == 0 && GetTime() < end) {
        if (Packet* packet = server->Receive())
            server->DeallocatePacket(packet); // calls run inside Receive and never come back
        RakSleep(1);
    }
    ASSERT_EQ(1, g_Call.calls);
    EXPECT_EQ("Hit", g_Call.name);
    EXPECT_EQ(13u, g_Call.bitLength);
    ASSERT_EQ(2u, g_Call.bits.size());
    EXPECT_EQ(0xAC, g_Call.bits[0]);
    EXPECT_EQ(0xF8, g_Call.bits[1] & 0xF8);
    EXPECT_EQ(AddressOf(*client), g_Call.sender);
    // Same clock on both sides: the converted time stays close to the sent one.
    EXPECT_NEAR(double(when), double(g_Call.remoteTime), 100.0);

    // Not run: the call packets come back, then run one by one.
    ASSERT_TRUE(client->RPC("Hit", bits, 13, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*server), false, nullptr));
    ASSERT_TRUE(
        client->RPC("Miss", nullptr, 0, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*server), false, nullptr));
    Packet* hit = WaitFor(*server, ID_RPC, 3000, false);
    ASSERT_NE(nullptr, hit);
    Packet* miss = WaitFor(*server, ID_RPC, 3000, false);
    ASSERT_NE(nullptr, miss);
    EXPECT_EQ(1, g_Call.calls);
    EXPECT_EQ(nullptr,
              server->HandleRPCPacket(reinterpret_cast<const char*>(hit->data), hit->length, hit->systemAddress));
    EXPECT_EQ(2, g_Call.calls);
    EXPECT_EQ(0u, g_Call.remoteTime);
    const char* error =
        server->HandleRPCPacket(reinterpret_cast<const char*>(miss->data), miss->length, miss->systemAddress);
    ASSERT_NE(nullptr, error);
    EXPECT_NE(nullptr, std::strstr(error, "Miss"));
    // Truncated call packets are refused with a reason.
    for (uint32_t length = 0; length < hit->length; ++length)
        EXPECT_NE(nullptr,
                  server->HandleRPCPacket(reinterpret_cast<const char*>(hit->data), length, hit->systemAddress));
    server->DeallocatePacket(hit);
    server->DeallocatePacket(miss);
}

TEST(RakPeer, RelayedCallCarriesTheRelayHeader)
{
    PeerPtr proxy = StartPeer();
    PeerPtr server = StartPeer();
    ConnectPair(*proxy, *server);
    SystemAddress destination;
    ASSERT_TRUE(destination.FromString("10.1.2.3:4567"));
    const char bits[1] = {char(0x80)};
    ASSERT_TRUE(server->RPC("Go", bits, 1, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*proxy), false, nullptr, 134,
                            destination));
    Packet* relayed = WaitFor(*proxy, 134);
    ASSERT_NE(nullptr, relayed);
    ASSERT_GT(relayed->length, 8u);
    EXPECT_EQ(uint8_t(~10), relayed->data[1]);
    EXPECT_EQ(uint8_t(~3), relayed->data[4]);
    EXPECT_EQ(4567, relayed->data[5] << 8 | relayed->data[6]);
    EXPECT_EQ(ID_RPC, relayed->data[7]);
    // The call behind the header runs as a call of the relayed client.
    proxy->RegisterAsRemoteProcedureCall("Go", RecordCall);
    g_Call = CallRecord();
    EXPECT_EQ(nullptr, proxy->HandleRPCPacket(reinterpret_cast<const char*>(relayed->data + 7), relayed->length - 7,
                                              destination));
    EXPECT_EQ(destination, g_Call.sender);
    EXPECT_EQ(1u, g_Call.bitLength);
    proxy->DeallocatePacket(relayed);
}

// The time in a received [27, time, id] packet.
RakNetTime TimeOf(const Packet* packet)
{
    BitStream in(packet->data, packet->length);
    in.IgnoreBits(8);
    RakNetTime time = 0;
    in.Read(time);
    return time;
}

void PutU64(std::vector<uint8_t>& bytes, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (56 - 8 * i)));
}

TEST(RakPeer, TimestampsArriveInLocalTime)
{
    PeerPtr server = StartPeer();
    PeerPtr client = StartPeer();
    ConnectPair(*server, *client);
    const RakNetTime now = GetTime();
    BitStream out;
    out.Write(uint8_t(ID_TIMESTAMP));
    out.Write(now);
    out.Write(kUserMessage);
    ASSERT_TRUE(client->Send(&out, HIGH_PRIORITY, RELIABLE, 0, AddressOf(*server), false));
    Packet* packet = WaitFor(*server, kUserMessage);
    ASSERT_NE(nullptr, packet);
    ASSERT_EQ(10u, packet->length);
    EXPECT_NEAR(double(now), double(TimeOf(packet)), 250.0); // one clock for both
    server->DeallocatePacket(packet);

    // A sender whose clock runs 1000 s ahead: its times arrive in this peer's clock.
    SystemAddress ahead;
    ASSERT_TRUE(ahead.FromString("127.0.0.1:1"));
    const RakNetTime skew = 1000000;
    std::vector<uint8_t> request = {'V', 'K', 1, 1, 0, 0, 0, 0};
    PutU64(request, 77);
    PutU64(request, GetTime() + skew);
    request.push_back(0);
    RakPeerInterface::SealDatagram(request.data(), request.size());
    server->ProcessIncomingDatagram(request.data(), request.size(), ahead);
    ASSERT_TRUE(server->IsConnected(ahead));
    std::vector<uint8_t> data = {'V', 'K', 1, 3, 0, 0, 0, 0, UNRELIABLE, 0, 0, 10, ID_TIMESTAMP};
    const RakNetTime sent = GetTime();
    PutU64(data, sent + skew);
    data.push_back(kUserMessage);
    RakPeerInterface::SealDatagram(data.data(), data.size());
    server->ProcessIncomingDatagram(data.data(), data.size(), ahead);
    Packet* converted = WaitFor(*server, kUserMessage);
    ASSERT_NE(nullptr, converted);
    EXPECT_EQ(ahead, converted->systemAddress);
    EXPECT_NEAR(double(sent), double(TimeOf(converted)), 250.0);
    server->DeallocatePacket(converted);
}

TEST(RakPeer, MalformedDatagramsAreDroppedAndABadChecksumIsReportedOnce)
{
    PeerPtr server = StartPeer();
    PeerPtr client = StartPeer();
    ConnectPair(*server, *client);
    const SystemAddress from = AddressOf(*client);

    // A data datagram with a message longer than the datagram, sealed: dropped quietly.
    std::vector<uint8_t> lying = {'V', 'K', 1, 3, 0, 0, 0, 0, RELIABLE, 0, 0, 0, 0, 9, 0xFF, 0xFF, kUserMessage};
    RakPeerInterface::SealDatagram(lying.data(), lying.size());
    server->ProcessIncomingDatagram(lying.data(), lying.size(), from);
    // Every length of a valid header and a few kinds, unsealed and sealed.
    for (uint8_t kind = 0; kind < 8; ++kind) {
        for (size_t length = 0; length < 40; ++length) {
            std::vector<uint8_t> datagram(length, 0xA5);
            if (length >= 4) {
                datagram[0] = 'V';
                datagram[1] = 'K';
                datagram[2] = 1;
                datagram[3] = kind;
            }
            RakPeerInterface::SealDatagram(datagram.data(), datagram.size());
            server->ProcessIncomingDatagram(datagram.data(), datagram.size(), from);
        }
    }
    // Two datagrams with a wrong checksum: one report.
    std::vector<uint8_t> corrupt = {'V', 'K', 1, 3, 1, 2, 3, 4, 0, 0, 0, 1, kUserMessage};
    server->ProcessIncomingDatagram(corrupt.data(), corrupt.size(), from);
    server->ProcessIncomingDatagram(corrupt.data(), corrupt.size(), from);
    int reports = 0;
    int users = 0;
    const RakNetTime end = GetTime() + 200;
    while (GetTime() < end) {
        Packet* packet = server->Receive();
        if (packet == nullptr) {
            RakSleep(1);
            continue;
        }
        reports += packet->data[0] == ID_MODIFIED_PACKET ? 1 : 0;
        users += packet->data[0] == kUserMessage ? 1 : 0;
        server->DeallocatePacket(packet);
    }
    EXPECT_EQ(1, reports);
    EXPECT_EQ(0, users);

    // Garbage through the real socket, then the connection still works.
    const int raw = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(AddressOf(*server).port);
    std::vector<uint8_t> noise(3000, 0x5A);
    for (size_t length : {size_t(0), size_t(1), size_t(9), size_t(1500), size_t(3000)})
        sendto(raw, noise.data(), length, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    close(raw);
    BitStream out;
    out.Write(kUserMessage);
    ASSERT_TRUE(client->Send(&out, HIGH_PRIORITY, RELIABLE, 0, AddressOf(*server), false));
    EXPECT_TRUE(Expect(*server, kUserMessage));
}

// Reliable ordered messages of a sender that exists only as datagrams fed to a server:
// whole, or in fragments of 1900 bytes above that, each with the next reliable number.
class FedSender
{
public:
    static constexpr size_t kFragment = 1900;

    FedSender(RakPeerInterface& server, const SystemAddress& from) : m_Server(server), m_From(from)
    {
        std::vector<uint8_t> request = {'V', 'K', 1, 1, 0, 0, 0, 0};
        PutU64(request, 91);
        PutU64(request, GetTime());
        request.push_back(0);
        Feed(request);
    }
    // The message's bytes: the user id, its channel and index, then a pattern of both.
    static std::vector<uint8_t> Payload(uint8_t channel, uint32_t index, size_t size)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + index * 13 + channel);
        bytes[0] = kUserMessage;
        bytes[1] = channel;
        for (int i = 0; i < 4; ++i)
            bytes[2 + i] = static_cast<uint8_t>(index >> (24 - 8 * i));
        return bytes;
    }
    // The datagrams of one message, to feed now and again later.
    std::vector<std::vector<uint8_t>> Message(uint8_t channel, uint32_t index, size_t size)
    {
        const std::vector<uint8_t> payload = Payload(channel, index, size);
        const bool split = size > kFragment;
        const size_t count = split ? (size + kFragment - 1) / kFragment : 1;
        const uint16_t splitID = m_NextSplit++;
        std::vector<std::vector<uint8_t>> datagrams;
        for (size_t part = 0; part < count; ++part) {
            const size_t begin = part * kFragment;
            const size_t length = split ? std::min(kFragment, size - begin) : size;
            std::vector<uint8_t> d = {'V', 'K', 1, 3, 0, 0, 0, 0};
            d.push_back(static_cast<uint8_t>(RELIABLE_ORDERED | (split ? 0x4 : 0)));
            d.push_back(channel);
            PutU32(d, m_NextNumber++);
            PutU32(d, index);
            if (split) {
                PutU16(d, splitID);
                PutU16(d, static_cast<uint16_t>(part));
                PutU16(d, static_cast<uint16_t>(count));
            }
            PutU16(d, static_cast<uint16_t>(length));
            d.insert(d.end(), payload.begin() + begin, payload.begin() + begin + length);
            datagrams.push_back(std::move(d));
        }
        return datagrams;
    }
    void Feed(std::vector<uint8_t> datagram)
    {
        RakPeerInterface::SealDatagram(datagram.data(), datagram.size());
        m_Server.ProcessIncomingDatagram(datagram.data(), datagram.size(), m_From);
    }

private:
    static void PutU16(std::vector<uint8_t>& bytes, uint16_t value)
    {
        bytes.push_back(static_cast<uint8_t>(value >> 8));
        bytes.push_back(static_cast<uint8_t>(value));
    }
    static void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
    {
        PutU16(bytes, static_cast<uint16_t>(value >> 16));
        PutU16(bytes, static_cast<uint16_t>(value));
    }
    RakPeerInterface& m_Server;
    SystemAddress m_From;
    uint32_t m_NextNumber = 0;
    uint16_t m_NextSplit = 0;
};

struct FedMessage
{
    uint8_t channel;
    uint32_t index;
    size_t size;
};

// The user messages the server has delivered so far (delivery of fed datagrams is done when
// feeding returns); a message whose bytes are not the sent ones has size 0.
std::vector<FedMessage> DeliveredMessages(RakPeerInterface& server)
{
    std::vector<FedMessage> out;
    while (Packet* packet = server.Receive()) {
        if (packet->length >= 6 && packet->data[0] == kUserMessage) {
            FedMessage m{packet->data[1], 0, packet->length};
            for (int i = 0; i < 4; ++i)
                m.index = m.index << 8 | packet->data[2 + i];
            if (FedSender::Payload(m.channel, m.index, m.size) !=
                std::vector<uint8_t>(packet->data, packet->data + packet->length))
                m.size = 0;
            out.push_back(m);
        }
        server.DeallocatePacket(packet);
    }
    return out;
}

TEST(RakPeer, OrderedMessagesHeldAheadStayWithinTheSendersByteBound)
{
    // Runs of messages at order indices 1, 2, ... of a channel, all sent before index 0 of
    // any channel; then the index-0 messages: what was held comes out, within 4 MiB over
    // all channels together. Fed again, the rest follows in order.
    constexpr size_t kBound = 4u << 20;
    struct Run
    {
        uint8_t channel;
        uint32_t count;
        size_t size;
    };
    struct Case
    {
        const char* name;
        std::vector<Run> runs;
        size_t heldDelivered;
    };
    const Case cases[] = {
        {"three 3.8 MB messages in 2000 fragments each", {{0, 3, 3800000}}, 1},
        {"whole messages over four channels", {{1, 600, 1800}, {2, 600, 1800}, {3, 600, 1800}, {4, 600, 1800}}, 2330},
        {"two-fragment messages over four channels",
         {{1, 600, 2000}, {12, 600, 2000}, {23, 600, 2000}, {30, 600, 2000}},
         2097},
        {"fragmented messages over three channels", {{5, 1, 1900000}, {6, 1, 1900000}, {7, 1, 1900000}}, 2},
        {"whole messages, then fragmented ones", {{8, 1000, 1800}, {9, 2, 1900000}}, 1001},
        {"a fragmented message, then whole ones", {{31, 1, 3800000}, {10, 300, 1800}}, 220},
    };
    SystemAddress from;
    ASSERT_TRUE(from.FromString("127.0.0.1:1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerPtr server = StartPeer();
        FedSender sender(*server, from);
        ASSERT_TRUE(server->IsConnected(from));
        std::vector<std::vector<uint8_t>> ahead;
        std::map<uint8_t, uint32_t> lastIndex;
        for (const Run& run : c.runs) {
            for (uint32_t i = 1; i <= run.count; ++i)
                for (std::vector<uint8_t>& d : sender.Message(run.channel, i, run.size))
                    ahead.push_back(std::move(d));
            lastIndex[run.channel] = run.count;
        }
        for (const std::vector<uint8_t>& d : ahead)
            sender.Feed(d);
        EXPECT_TRUE(DeliveredMessages(*server).empty());

        for (const auto& entry : lastIndex)
            for (std::vector<uint8_t>& d : sender.Message(entry.first, 0, 8))
                sender.Feed(d);
        std::vector<FedMessage> delivered = DeliveredMessages(*server);
        size_t held = 0, heldBytes = 0;
        for (const FedMessage& m : delivered) {
            held += m.index > 0 ? 1 : 0;
            heldBytes += m.index > 0 ? m.size : 0;
        }
        EXPECT_EQ(c.heldDelivered, held);
        EXPECT_LE(heldBytes, kBound);

        for (const std::vector<uint8_t>& d : ahead)
            sender.Feed(d);
        for (const FedMessage& m : DeliveredMessages(*server))
            delivered.push_back(m);
        // Every message once, intact, in order on its channel.
        std::map<uint8_t, uint32_t> next;
        for (const FedMessage& m : delivered) {
            EXPECT_NE(0u, m.size) << "channel " << int(m.channel) << " index " << m.index;
            EXPECT_EQ(next[m.channel]++, m.index) << "channel " << int(m.channel);
        }
        for (const auto& entry : lastIndex)
            EXPECT_EQ(entry.second + 1, next[entry.first]) << "channel " << int(entry.first);
    }
}

TEST(RakPeer, SendFailsWithoutAConnection)
{
    PeerPtr peer = StartPeer();
    SystemAddress nobody;
    ASSERT_TRUE(nobody.FromString("127.0.0.1:9"));
    EXPECT_FALSE(peer->Send("x", 1, HIGH_PRIORITY, RELIABLE, 0, nobody, false));
    EXPECT_FALSE(peer->Send(nullptr, 0, HIGH_PRIORITY, RELIABLE, 0, nobody, false));
    peer->Shutdown(0);
    EXPECT_FALSE(peer->IsActive());
    EXPECT_FALSE(peer->Send("x", 1, HIGH_PRIORITY, RELIABLE, 0, nobody, true));
    EXPECT_FALSE(peer->Connect("127.0.0.1", 9, nullptr, 0));
    char ip[65];
    ASSERT_TRUE(DomainNameToIP("localhost", ip));
    EXPECT_EQ(std::string("127.0.0.1"), ip);
    ASSERT_TRUE(DomainNameToIP("10.0.0.7", ip));
    EXPECT_EQ(std::string("10.0.0.7"), ip);
    EXPECT_FALSE(DomainNameToIP("", ip));
    SystemAddress parsed;
    EXPECT_FALSE(parsed.FromString("1.2.3.4:70000"));
    EXPECT_FALSE(parsed.FromString("1.2.3:80"));
    EXPECT_TRUE(parsed.FromString("1.2.3.4"));
    EXPECT_EQ("1.2.3.4", parsed.ToString(false));
}

} // namespace
