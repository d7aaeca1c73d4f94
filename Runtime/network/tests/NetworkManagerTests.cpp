// The network manager through the player loop: two managers on 127.0.0.1 shaking hands,
// view-id batches, the player table, the message dispatch of injected packets, the debug
// levels, and the relay proxy, punch-through results and connection tester against
// loopback fakes.
#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/raknet/tests/LoopbackServices.h"
#include "Runtime/network/NetworkViewLink.h"
#include "Runtime/network/tests/NetworkTestSupport.h"
#include "Runtime/player/PlayerQuit.h"
#include "Runtime/player/input/InputManager.h"

namespace {

// A synchronized view that counts the state sends asked of it.
class CountingView : public NetworkViewLink
{
public:
    NetworkViewID GetViewID() const override
    {
        // An id of the first client's batches.
        NetworkViewID id;
        id.SetAllocatedID(100);
        return id;
    }
    uint32_t GetGroup() const override { return 0; }
    RakNet::SystemAddress GetOwnerAddress() const override { return RakNet::SystemAddress{0, 0}; }
    void SetInitialStateSent(int32_t, bool) override {}
    void SetScope(int32_t index, bool inScope) override { scopes.push_back({index, inScope}); }
    void ResetForDisconnect() override {}
    void OnStateUpdate(RakNet::BitStream&, const NetworkMessageInfo&, uint8_t) override { ++updates; }
    void SendStateUpdate(const RakNet::SystemAddress&, bool) override { ++sends; }
    void SendStateUpdateToAll() override { ++sends; }

    int sends = 0;
    int updates = 0;
    std::vector<std::pair<int32_t, bool>> scopes;
};

} // namespace

TEST_F(NetworkManagerTest, TwoManagersShakeHandsAndMoveViewIDBatches)
{
    NetworkManager* server = NewManager();
    NetworkManager* client = NewManager();
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    ASSERT_EQ(Received("OnServerInitialized").size(), 1u);
    EXPECT_EQ(Received("OnServerInitialized")[0].value, 0);
    // The server holds batches 0 and 1 itself.
    EXPECT_EQ(server->GetViewIDAllocator().GetBatchOwners(), (std::vector<int32_t>{0, 0}));

    ASSERT_EQ(client->Connect("127.0.0.1", server->GetPort(), ""), 0);
    ASSERT_TRUE(RunUntil({server, client}, [&] { return !Received("OnConnectedToServer", client).empty(); }));
    ASSERT_EQ(Received("OnPlayerConnected", server).size(), 1u);
    EXPECT_EQ(Received("OnPlayerConnected", server)[0].value, 1);
    EXPECT_EQ(client->GetPlayerID(), 1);
    EXPECT_TRUE(client->IsClient());
    EXPECT_EQ(client->GetViewIDAllocator().GetOwnBatches(), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(server->GetViewIDAllocator().GetBatchOwners(), (std::vector<int32_t>{0, 0, 1, 1}));
    ASSERT_EQ(server->GetConnectionCount(), 1);
    EXPECT_EQ(server->GetPlayerTable()[0].playerIndex, 1);
    EXPECT_FALSE(server->GetPlayerTable()[0].relayed);
    ASSERT_EQ(client->GetConnectionCount(), 1);
    EXPECT_EQ(client->GetPlayerTable()[0].playerIndex, 0);

    // What scripts learn of the players on each side.
    EXPECT_EQ(server->GetPlayerIP(1), "127.0.0.1");
    EXPECT_EQ(server->GetPlayerPort(1), client->GetPort());
    EXPECT_EQ(server->GetPlayerGUID(1), client->GetLocalGUID());
    EXPECT_EQ(client->GetPlayerPort(0), server->GetPort());
    EXPECT_EQ(client->GetPlayerIP(5), "");
    EXPECT_EQ(client->GetPlayerPort(5), 0);
    EXPECT_EQ(client->GetPlayerGUID(5), "0");
    EXPECT_EQ(server->GetPlayerPort(-2), 0); // no proxy: no such player
    {
        LogCapture log;
        Inject(*client, {ID_CLIENT_INIT, 0, 0, 0, 1}, client->GetServerAddress());
        Frame(client);
        EXPECT_TRUE(log.Contains("Repeated client initialization", 0));
        EXPECT_EQ(client->GetConnectionCount(), 1);
    }

    NetworkViewID own, servers;
    own.SetAllocatedID(120);
    servers.SetAllocatedID(20);
    EXPECT_TRUE(client->WasViewIdAllocatedByMe(own));
    EXPECT_FALSE(client->WasViewIdAllocatedByMe(servers));
    EXPECT_EQ(server->GetOwnerOfViewID(own), 1);
    EXPECT_TRUE(server->WasViewIdAllocatedByMe(servers));

    {
        // The same connection asking again gets no second record and no batches.
        LogCapture log;
        RakNet::BitStream request;
        request.Write(static_cast<uint8_t>(ID_REQUEST_CLIENT_INIT));
        request.Write(static_cast<int32_t>(1));
        ASSERT_TRUE(client->GetPeer()->Send(&request, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                                            client->GetServerAddress(), false));
        ASSERT_TRUE(RunUntil({server, client}, [&] { return log.Contains("Repeated initialization request"); }));
        EXPECT_EQ(server->GetConnectionCount(), 1);
        EXPECT_EQ(server->GetViewIDAllocator().GetBatchOwners().size(), 4u);
        EXPECT_EQ(Received("OnPlayerConnected", server).size(), 1u);
    }

    // One more batch on request.
    ASSERT_TRUE(client->RequestViewIDBatch());
    EXPECT_EQ(client->GetViewIDAllocator().GetRequestsInFlight(), 1u);
    ASSERT_TRUE(RunUntil({server, client}, [&] { return client->GetViewIDAllocator().GetOwnBatches().size() == 3; }));
    EXPECT_EQ(client->GetViewIDAllocator().GetOwnBatches()[2], 4u);
    EXPECT_EQ(client->GetViewIDAllocator().GetRequestsInFlight(), 0u);
    EXPECT_EQ(server->GetViewIDAllocator().GetBatchOwners()[4], 1);

    {
        // A batch from anyone but the server is refused.
        LogCapture log;
        RakNet::BitStream batch;
        batch.Write(static_cast<uint32_t>(9));
        Inject(*client, CallPacket("__RPCReceiveViewIDBatch", batch), Address("127.0.0.1:1"));
        Frame(client);
        EXPECT_TRUE(log.Contains("Failed receiving RPC batch index", 0));
        EXPECT_EQ(client->GetViewIDAllocator().GetOwnBatches().size(), 3u);
    }

    client->Disconnect(200);
    ASSERT_EQ(Received("OnDisconnectedFromServer").size(), 1u);
    EXPECT_EQ(Received("OnDisconnectedFromServer")[0].value, 19);
    EXPECT_EQ(client->GetPeerType(), 0);
    ASSERT_TRUE(RunUntil({server}, [&] { return !Received("OnPlayerDisconnected", server).empty(); }));
    EXPECT_EQ(Received("OnPlayerDisconnected", server)[0].value, 1);
    EXPECT_EQ(server->GetConnectionCount(), 0);

    // Disconnecting again, while disconnected, tells nobody.
    TestNetworkReceiver::s_Received.clear();
    client->Disconnect(0);
    EXPECT_TRUE(Received("OnDisconnectedFromServer").empty());
}

TEST_F(NetworkManagerTest, InjectedPacketsAreDispatchedByTheirID)
{
    NetworkManager* server = NewManager();
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    const RakNet::SystemAddress stranger = Address("10.1.2.3:4000");
    std::vector<uint8_t> nineBytes(9, 0);
    nineBytes[0] = RakNet::ID_TIMESTAMP;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"timestamp marker alone", {RakNet::ID_TIMESTAMP}, "Unhandled message 27 from 10.1.2.3:4000"},
        {"timestamp without room for an id", nineBytes, "Unhandled message 27 from 10.1.2.3:4000"},
        {"an id nobody handles", {200}, "Unhandled message 200 from 10.1.2.3:4000"},
        {"an empty packet", {}, "Unhandled message 0 from 10.1.2.3:4000"},
        {"a stranger disconnecting",
         {RakNet::ID_DISCONNECTION_NOTIFICATION},
         "A client which was not in the connected player list disconnected. ???"},
        {"a truncated state update", {ID_STATE_UPDATE, 0x40}, "Truncated state update from 10.1.2.3:4000"},
        {"a truncated init request", {ID_REQUEST_CLIENT_INIT, 0}, "Truncated initialization request"},
        {"a client init to a server", {ID_CLIENT_INIT}, "it is not the server"},
        {"a proxy answer without proxy", {ID_PROXY_SERVER_INIT, 0, 0, 0, 1, 0, 5}, "Unhandled message 136"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Inject(*server, c.bytes, stranger);
        Frame(server);
        EXPECT_TRUE(log.Contains(c.expected, 0));
        EXPECT_EQ(server->GetConnectionCount(), 0);
    }
    EXPECT_TRUE(TestNetworkReceiver::s_Received.size() == 1u); // only the server's own start
}

TEST_F(NetworkManagerTest, DebugLevelFiltersErrorsInformationAndLogLines)
{
    struct Case
    {
        int32_t level;
        bool errors, information, log;
    };
    const Case cases[] = {
        {-1, false, false, false}, {0, true, false, false}, {1, true, true, false}, {2, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        NetworkManager* server = NewManager(c.level);
        ASSERT_EQ(server->InitializeServer(4, 0), 0);
        LogCapture log;
        Inject(*server, {200}, Address("10.0.0.1:1"));                                   // NetworkError
        Inject(*server, {RakNet::ID_NEW_INCOMING_CONNECTION}, Address("10.0.0.1:2"));    // NetworkInfo
        Inject(*server, RequestInit(), Address("10.0.0.1:3"));                           // NetworkLog
        Inject(*server, {RakNet::ID_DISCONNECTION_NOTIFICATION}, Address("10.0.0.9:9")); // logged directly
        Frame(server);
        EXPECT_EQ(log.Contains("Unhandled message 200", 0), c.errors);
        EXPECT_EQ(log.Contains("New connection established (10.0.0.1:2)", 3), c.information);
        EXPECT_EQ(log.Contains("Network protocol version 1 connected", 3), c.log);
        EXPECT_TRUE(log.Contains("A client which was not in the connected player list disconnected. ???", 0));
        server->Disconnect(0);
    }
}

TEST_F(NetworkManagerTest, FreedInitialStateIndexGoesToTheNextPlayer)
{
    NetworkManager* server = NewManager();
    CountingView view;
    server->AddView(view);
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    const RakNet::SystemAddress first = Address("10.0.0.1:1000"), second = Address("10.0.0.2:1000"),
                                third = Address("10.0.0.3:1000");
    Inject(*server, RequestInit(), first);
    Inject(*server, RequestInit(), second);
    Frame(server);
    ASSERT_EQ(server->GetConnectionCount(), 2);
    EXPECT_EQ(server->FindPlayer(first)->initIndex, 0);
    EXPECT_EQ(server->FindPlayer(second)->initIndex, 1);

    Inject(*server, {RakNet::ID_CONNECTION_LOST}, first);
    Frame(server);
    ASSERT_EQ(Received("OnPlayerDisconnected").size(), 1u);
    EXPECT_EQ(Received("OnPlayerDisconnected")[0].value, 1);
    EXPECT_EQ(server->GetInitIndices(), (std::vector<bool>{false, true}));

    Inject(*server, RequestInit(), third);
    Frame(server);
    ASSERT_EQ(server->GetConnectionCount(), 2);
    EXPECT_EQ(server->GetPlayerTable()[0].playerIndex, 2);
    EXPECT_EQ(server->GetPlayerTable()[1].playerIndex, 3);
    EXPECT_EQ(server->FindPlayer(third)->initIndex, 0);
    // Every awake view puts each index handed out in scope.
    EXPECT_EQ(view.scopes, (std::vector<std::pair<int32_t, bool>>{{0, true}, {1, true}, {0, true}}));
    server->RemoveView(view);
}

TEST_F(NetworkManagerTest, SendRateZeroNeverSendsState)
{
    NetworkManager* server = NewManager();
    CountingView view;
    server->AddView(view);
    server->AddSynchronizedView(view);
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    Inject(*server, RequestInit(), Address("10.0.0.1:1000"));
    server->SetSendRate(0.0f);
    for (int i = 0; i < 5; ++i) {
        gNetworkTestNow += 10.0;
        Frame(server);
    }
    EXPECT_EQ(view.sends, 0);
    server->SetSendRate(15.0f);
    gNetworkTestNow += 1.0;
    Frame(server);
    Frame(server); // the same instant: not yet due again
    EXPECT_EQ(view.sends, 1);
    server->RemoveView(view);
}

TEST_F(NetworkManagerTest, RelayProxyAnswersAndRelayedMessages)
{
    for (uint16_t relayPort : {0, 40000}) {
        SCOPED_TRACE(relayPort);
        TestNetworkReceiver::s_Received.clear();
        LoopbackPeer proxy;
        NetworkManager* server = NewManager(2);
        server->SetUseProxy(true);
        server->SetProxyHost("127.0.0.1", proxy.Address().port);
        ASSERT_EQ(server->InitializeServer(4, 0), 0);
        EXPECT_TRUE(Received("OnServerInitialized").empty());
        ASSERT_TRUE(RunUntil({server}, [&] { return proxy.FirstWithID(ID_PROXY_SERVER_INIT) != nullptr; }, {&proxy}));
        EXPECT_EQ(*proxy.FirstWithID(ID_PROXY_SERVER_INIT), (std::vector<uint8_t>{136, 0, 0, 0, 1}));
        const RakNet::SystemAddress serverAddress = proxy.received.back().first;

        RakNet::BitStream answer;
        answer.Write(static_cast<uint8_t>(ID_PROXY_SERVER_INIT));
        answer.Write(static_cast<int32_t>(3));
        answer.Write(relayPort);
        ASSERT_TRUE(proxy.Send(answer, serverAddress));
        ASSERT_TRUE(RunUntil({server}, [&] { return !Received("OnServerInitialized").empty(); }, {&proxy}));
        EXPECT_EQ(Received("OnServerInitialized")[0].value, relayPort == 0 ? -1 : -2);
        EXPECT_EQ(server->GetRelayPort(), relayPort);
        EXPECT_EQ(server->GetPlayerIP(-2), "127.0.0.1");
        EXPECT_EQ(server->GetPlayerPort(-2), relayPort);
        if (relayPort == 0) {
            server->Disconnect(0);
            continue;
        }

        // A relayed init request is answered through the proxy behind the relay header.
        const RakNet::SystemAddress client = Address("10.0.0.5:7777");
        RakNet::BitStream relayed;
        WriteRelayedHeader(relayed, ID_RELAYED_FROM_CLIENT, client);
        relayed.Write(static_cast<uint8_t>(ID_REQUEST_CLIENT_INIT));
        relayed.Write(static_cast<int32_t>(9));
        relayed.Write(static_cast<int32_t>(1));
        ASSERT_TRUE(proxy.Send(relayed, serverAddress));
        ASSERT_TRUE(RunUntil({server}, [&] { return proxy.FirstWithID(ID_RELAY_TO_CLIENT) != nullptr; }, {&proxy}));
        const std::vector<uint8_t>& reply = *proxy.FirstWithID(ID_RELAY_TO_CLIENT);
        ASSERT_GE(reply.size(), 8u);
        RakNet::BitStream header;
        WriteRelayedHeader(header, ID_RELAY_TO_CLIENT, client);
        EXPECT_TRUE(std::equal(header.GetData(), header.GetData() + 7, reply.begin()));
        EXPECT_EQ(reply[7], ID_CLIENT_INIT);
        ASSERT_NE(server->FindPlayer(client), nullptr);
        EXPECT_TRUE(server->FindPlayer(client)->relayed);
        EXPECT_EQ(Received("OnPlayerConnected")[0].value, 1);

        {
            // The same message from anyone but the proxy is ignored.
            LogCapture log;
            RakNet::BitStream other;
            WriteRelayedHeader(other, ID_RELAYED_FROM_CLIENT, Address("10.0.0.6:7777"));
            other.Write(static_cast<uint8_t>(ID_REQUEST_CLIENT_INIT));
            other.Write(static_cast<int32_t>(9));
            other.Write(static_cast<int32_t>(1));
            Inject(*server, Bytes(other), Address("127.0.0.1:9"));
            Frame(server);
            EXPECT_TRUE(log.Contains("it is not the relay proxy", 0));
            EXPECT_EQ(server->GetConnectionCount(), 1);
        }

        // A relayed batch request is answered through the proxy.
        RakNet::BitStream call;
        WriteRelayedHeader(call, ID_RELAYED_FROM_CLIENT, client);
        const std::vector<uint8_t> request = CallPacket("__RPCRequestViewIDBatch", RakNet::BitStream());
        call.Write(reinterpret_cast<const char*>(request.data()), static_cast<uint32_t>(request.size()));
        ASSERT_TRUE(proxy.Send(call, serverAddress));
        const auto relayedCall = [&] {
            for (const auto& entry : proxy.received)
                if (entry.second.size() > 7 && entry.second[0] == ID_RELAY_TO_CLIENT &&
                    entry.second[7] == RakNet::ID_RPC)
                    return true;
            return false;
        };
        ASSERT_TRUE(RunUntil({server}, relayedCall, {&proxy}));
        EXPECT_EQ(server->GetViewIDAllocator().GetBatchOwners(), (std::vector<int32_t>{0, 0, 1, 1, 1}));

        // With a timestamp in the eighth byte the inner id is the seventeenth: here the
        // proxied client's disconnection.
        LogCapture log;
        RakNet::BitStream timed;
        WriteRelayedHeader(timed, ID_RELAYED_FROM_CLIENT, client);
        timed.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
        timed.Write(static_cast<uint64_t>(12345));
        timed.Write(static_cast<uint8_t>(RakNet::ID_DISCONNECTION_NOTIFICATION));
        ASSERT_TRUE(proxy.Send(timed, serverAddress));
        ASSERT_TRUE(RunUntil({server}, [&] { return server->GetConnectionCount() == 0; }, {&proxy}));
        EXPECT_TRUE(log.Contains("A proxied client has disconnected from this server. Player ID 1, IP 10.0.0.5:7777"));
        EXPECT_EQ(Received("OnPlayerDisconnected")[0].value, 1);
        server->Disconnect(0);
    }
}

TEST_F(NetworkManagerTest, ClientThroughProxyNeverSendsTheServerPassword)
{
    LoopbackPeer proxy;
    NetworkManager* client = NewManager();
    client->SetUseProxy(true);
    client->SetProxyHost("127.0.0.1", proxy.Address().port);
    LogCapture log;
    ASSERT_EQ(client->Connect("10.0.0.7", 25000, "secret"), 0);
    ASSERT_TRUE(RunUntil({client}, [&] { return proxy.FirstWithID(ID_PROXY_CLIENT_INIT) != nullptr; }, {&proxy}));
    RakNet::BitStream expected;
    expected.Write(static_cast<uint8_t>(ID_PROXY_CLIENT_INIT));
    expected.Write(static_cast<int32_t>(1));
    const RakNet::SystemAddress server = Address("10.0.0.7:25000");
    const uint32_t inverted = ~server.binaryAddress;
    expected.Write(reinterpret_cast<const char*>(&inverted), 4);
    expected.Write(server.port);
    expected.Write0(); // no password
    expected.Write0(); // no punch-through
    expected.Write(static_cast<int32_t>(1));
    EXPECT_EQ(*proxy.FirstWithID(ID_PROXY_CLIENT_INIT), Bytes(expected));
    EXPECT_TRUE(log.Contains("The server password is not sent through the relay proxy."));

    // Without a proxy host nothing is contacted.
    NetworkManager* other = NewManager();
    other->SetUseProxy(true);
    EXPECT_EQ(other->Connect("10.0.0.7", 25000, ""), -2);
    EXPECT_TRUE(log.Contains("Cannot resolve proxy address", 0));
}

TEST_F(NetworkManagerTest, PunchThroughResultsReportTheirSide)
{
    NetworkManager* client = NewManager();
    ASSERT_EQ(client->Connect("127.0.0.1", 9, ""), 0);
    const RakNet::SystemAddress target = Address("10.0.0.8:5000");
    RakNet::BitStream guid;
    guid.Write(static_cast<uint8_t>(RakNet::ID_NAT_TARGET_NOT_CONNECTED));
    guid.Write(static_cast<uint64_t>(777));
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;
        int32_t failure; // the OnFailedToConnect code, 0 for none
    };
    const Case cases[] = {
        {"a one-byte failure",
         {RakNet::ID_NAT_PUNCHTHROUGH_FAILED},
         "Receiving NAT punchthrough attempt from target",
         0},
        {"a failure of the other side",
         {RakNet::ID_NAT_PUNCHTHROUGH_FAILED, 0x00},
         "Receiving NAT punchthrough attempt from target",
         0},
        {"a failure of this side",
         {RakNet::ID_NAT_PUNCHTHROUGH_FAILED, 0x80},
         "Initiating NAT punchthrough attempt to target",
         73},
        {"a target not connected", Bytes(guid), "NAT target 777 not connected to NAT facilitator 10.0.0.8:5000", 69},
        {"a truncated target GUID", {RakNet::ID_NAT_TARGET_NOT_CONNECTED, 1, 2}, "Truncated NAT punch-through", 0},
        {"an accepted punch-through",
         {RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED, 0},
         "Successfully accepted NAT punchthrough connection from",
         0},
    };
    client->SetDebugLevel(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestNetworkReceiver::s_Received.clear();
        LogCapture log;
        Inject(*client, c.bytes, target);
        Frame(client);
        EXPECT_TRUE(log.Contains(c.expected));
        const std::vector<NetworkNotification> failures = Received("OnFailedToConnect");
        if (c.failure == 0) {
            EXPECT_TRUE(failures.empty());
        } else {
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].value, c.failure);
        }
    }
}

TEST_F(NetworkManagerTest, InternalConnectTakesOnlyPongsOfPingedAddressesAndGivesUp)
{
    NetworkManager* client = NewManager(1);
    // Nothing listens there: only injected pongs arrive.
    const RakNet::SystemAddress target = Address("127.0.0.1:1");
    client->StartInternalConnect({target});
    LogCapture log;
    Inject(*client, {RakNet::ID_PONG, 0, 0, 0, 0, 0, 0, 0, 0}, Address("127.0.0.1:3"));
    Frame(client);
    EXPECT_TRUE(log.Contains("Received pong from 127.0.0.1:3", 3));
    EXPECT_FALSE(log.Contains("Running as client"));
    gNetworkTestNow += 7.0;
    Frame(client);
    ASSERT_EQ(Received("OnFailedToConnect").size(), 1u);
    EXPECT_EQ(Received("OnFailedToConnect")[0].value, -5);
    EXPECT_TRUE(log.Contains("Unable to connect internally to NAT target(s), no response.", 0));

    // A pong from the pinged address starts the connection and ends the wait.
    TestNetworkReceiver::s_Received.clear();
    client->StartInternalConnect({target});
    Inject(*client, {RakNet::ID_PONG, 0, 0, 0, 0, 0, 0, 0, 0}, target);
    Frame(client);
    EXPECT_TRUE(log.Contains("Running as client. No player ID set yet."));
    gNetworkTestNow += 7.0;
    Frame(client);
    EXPECT_TRUE(Received("OnFailedToConnect").empty());
}

TEST_F(NetworkManagerTest, ConnectionTesterTimesOutOnceThenKeepsItsStatus)
{
    LoopbackPeer tester;
    NetworkManager* server = NewManager();
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    EXPECT_EQ(server->TestConnection(false, false), -2); // no tester set: nothing contacted
    server->SetConnectionTesterAddress(tester.Address());
    EXPECT_EQ(server->TestConnection(false, false), -1);
    ASSERT_TRUE(RunUntil({server}, [&] { return tester.FirstWithID(253) != nullptr; }, {&tester}));
    RakNet::BitStream request;
    request.Write(static_cast<uint8_t>(253));
    request.Write(static_cast<uint32_t>(server->GetPort()));
    EXPECT_EQ(*tester.FirstWithID(253), Bytes(request));

    LogCapture log;
    gNetworkTestNow += 61.0;
    Frame(server);
    EXPECT_EQ(server->GetTesterStatus(), -2);
    Frame(server);
    EXPECT_EQ(server->GetTesterStatus(), -1);
    EXPECT_EQ(log.Count("Timeout during connection test"), 1);
}

TEST_F(NetworkManagerTest, NatTypeResultsBecomeTesterStatus)
{
    struct Case
    {
        uint8_t natType;
        int32_t status;
    };
    for (const Case& c : {Case{0, 2}, Case{1, 7}, Case{4, 6}, Case{5, -2}}) {
        SCOPED_TRACE(static_cast<int>(c.natType));
        loopback::NatTypeTester tester;
        tester.natType = c.natType;
        NetworkManager* manager = NewManager();
        manager->SetConnectionTesterAddress(tester.Address());
        LogCapture log;
        EXPECT_EQ(manager->TestConnection(true, false), -1);
        ASSERT_TRUE(RunUntil({manager}, [&] {
            tester.Pump();
            return manager->GetTesterStatus() != -1;
        }));
        EXPECT_EQ(manager->GetTesterStatus(), c.status);
        EXPECT_EQ(log.Contains("Connection Tester returned invalid NAT type.", 0), c.status == -2);
    }
}

TEST_F(NetworkManagerTest, QuitResetsOnlyWhenTheApplicationReallyQuits)
{
    NetworkManager* server = NewManager();
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    server->SetUseProxy(true);
    InputManager* input = New<InputManager>();
    SetManagerInContext(ManagerContext::kInputManager, input);
    SetManagerInContext(ManagerContext::kNetworkManager, server);
    TestNetworkReceiver::s_Received.clear();
    ShutdownNetworkingManagers();
    EXPECT_TRUE(server->IsServer());
    EXPECT_TRUE(server->GetPeer()->IsActive());

    input->SetQuitting(true);
    ShutdownNetworkingManagers();
    EXPECT_EQ(server->GetPeerType(), 0);
    EXPECT_FALSE(server->GetPeer()->IsActive());
    EXPECT_FALSE(server->GetUseProxy());
    ASSERT_EQ(Received("OnDisconnectedFromServer").size(), 1u);
    EXPECT_EQ(Received("OnDisconnectedFromServer")[0].value, 19);
    SetManagerInContext(ManagerContext::kInputManager, nullptr);
    DestroySingleObject(input);
}

// A server keeps its facilitator: a lost connection reconnects, and a moved facilitator is
// connected when the old one was.
TEST_F(NetworkManagerTest, ServerFollowsItsFacilitator)
{
    LoopbackPeer first, second;
    NetworkManager* server = NewManager(1);
    server->SetFacilitatorAddress(first.Address());
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    LogCapture log;
    ASSERT_TRUE(RunUntil(
        {server}, [&] { return log.Contains("Connected to facilitator at " + first.Address().ToString()); }, {&first}));

    Inject(*server, {RakNet::ID_CONNECTION_LOST}, first.Address());
    Frame(server);
    EXPECT_TRUE(log.Contains("Connection lost to NAT facilitator, reconnecting.", 3));
    EXPECT_TRUE(Received("OnPlayerDisconnected").empty());

    server->SetFacilitatorAddress(second.Address());
    ASSERT_TRUE(RunUntil({server}, [&] { return second.FirstWithID(RakNet::ID_NEW_INCOMING_CONNECTION) != nullptr; },
                         {&first, &second}));
    // Notices from the old facilitator are no player's.
    LogCapture later;
    Inject(*server, {RakNet::ID_DISCONNECTION_NOTIFICATION}, first.Address());
    Frame(server);
    EXPECT_FALSE(later.Contains("A client which was not in the connected player list"));
}

// State updates reach their view only from a player whose receiving mask has the view's
// group; an unknown view id ends the update after its error.
TEST_F(NetworkManagerTest, StateUpdatesAreRoutedByViewIDAndGroup)
{
    NetworkManager* server = NewManager(1);
    CountingView view;
    server->AddView(view);
    server->AddSynchronizedView(view);
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    const RakNet::SystemAddress player = Address("10.0.0.1:1000");
    Inject(*server, RequestInit(), player);
    Frame(server);
    ASSERT_EQ(server->GetIndexFromAddress(player), 1);

    auto update = [](uint32_t id, bool timestamp) {
        RakNet::BitStream stream;
        if (timestamp) {
            stream.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
            stream.Write(static_cast<uint64_t>(2500));
        }
        stream.Write(static_cast<uint8_t>(ID_STATE_UPDATE));
        NetworkViewID viewID;
        viewID.SetAllocatedID(id);
        viewID.Write(stream);
        stream.Write(static_cast<int32_t>(7));
        return Bytes(stream);
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        RakNet::SystemAddress from;
        bool groupEnabled;
        int updates;
        const char* expected;
    };
    const Case cases[] = {
        {"from the player", update(100, false), player, true, 1, nullptr},
        {"with a timestamp", update(100, true), player, true, 2, nullptr},
        {"for a view nobody has", update(101, false), player, true, 2, "but the NetworkView doesn't exist"},
        {"from a stranger", update(100, false), Address("10.0.0.2:1000"), true, 2, "because the channel 0 is disabled"},
        {"with the group disabled", update(100, false), player, false, 2, "because the channel 0 is disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->SetReceivingEnabled(1, 0, c.groupEnabled));
        LogCapture log;
        Inject(*server, c.bytes, c.from);
        Frame(server);
        EXPECT_EQ(view.updates, c.updates);
        if (c.expected != nullptr) {
            EXPECT_TRUE(log.Contains(c.expected));
        }
    }
    EXPECT_FALSE(server->SetReceivingEnabled(1, 32, true));
    EXPECT_FALSE(server->SetReceivingEnabled(7, 0, true));
    server->RemoveView(view);
}

TEST_F(NetworkManagerTest, TesterConnectingBackReportsAReachableAddress)
{
    LoopbackPeer tester;
    NetworkManager* server = NewManager();
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    server->SetConnectionTesterAddress(tester.Address());
    EXPECT_EQ(server->TestConnection(false, false), -1);
    ASSERT_TRUE(RunUntil({server}, [&] { return tester.FirstWithID(253) != nullptr; }, {&tester}));
    ASSERT_TRUE(tester.Peer().Connect("127.0.0.1", server->GetPort(), nullptr, 0));
    ASSERT_TRUE(RunUntil({server}, [&] { return server->GetTesterStatus() == 2; }, {&tester}));
    // The tester's later disconnection is nobody's.
    LogCapture log;
    Inject(*server, {RakNet::ID_DISCONNECTION_NOTIFICATION}, tester.Address());
    Frame(server);
    EXPECT_FALSE(log.Contains("not in the connected player list"));
    EXPECT_EQ(server->GetTesterStatus(), 2);
}

// A client reaches a server known by its GUID through a loopback facilitator: the
// punch-through succeeds on both sides and the handshake follows over the direct path.
TEST_F(NetworkManagerTest, ClientReachesServerByGUIDThroughTheFacilitator)
{
    loopback::Facilitator facilitator;
    NetworkManager* server = NewManager(1);
    NetworkManager* client = NewManager(1);
    server->SetFacilitatorAddress(facilitator.Address());
    client->SetFacilitatorAddress(facilitator.Address());
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    EXPECT_TRUE(server->GetUseNat());
    LogCapture log;
    const auto pumpFacilitator = [&] {
        facilitator.Pump();
        return false;
    };
    ASSERT_TRUE(RunUntil({server}, [&] { return pumpFacilitator() || log.Contains("Connected to facilitator at"); }));
    const RakNet::RakNetGUID target = server->GetPeer()->GetGuidFromSystemAddress(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    ASSERT_EQ(client->ConnectThroughNAT(target, ""), 0);
    ASSERT_TRUE(RunUntil({server, client},
                         [&] { return pumpFacilitator() || !Received("OnConnectedToServer", client).empty(); }));
    EXPECT_TRUE(log.Contains("Doing NAT punch through to " + target.ToString()));
    EXPECT_TRUE(log.Contains("Successfully performed NAT punchthrough to"));
    EXPECT_TRUE(log.Contains("Successfully accepted NAT punchthrough connection from"));
    EXPECT_EQ(client->GetPlayerID(), 1);
    EXPECT_EQ(client->GetServerAddress(), server->GetInternalAddress());

    // A target the facilitator does not know fails with 69.
    NetworkManager* other = NewManager();
    other->SetFacilitatorAddress(facilitator.Address());
    RakNet::RakNetGUID unknown;
    unknown.g = 12345;
    ASSERT_EQ(other->ConnectThroughNAT(unknown, ""), 0);
    ASSERT_TRUE(RunUntil({other}, [&] { return pumpFacilitator() || !Received("OnFailedToConnect", other).empty(); }));
    EXPECT_EQ(Received("OnFailedToConnect", other)[0].value, 69);
}

// The free log entries follow the debug level of the manager in the context slot, and
// level 0 without one.
TEST_F(NetworkManagerTest, LogEntriesFollowTheManagerInTheContext)
{
    struct Case
    {
        bool withManager;
        int32_t level;
        bool info, log, error;
    };
    const Case cases[] = {{false, 0, false, false, true},
                          {true, -1, false, false, false},
                          {true, 1, true, false, true},
                          {true, 2, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        NetworkManager* manager = c.withManager ? NewManager(c.level) : nullptr;
        SetManagerInContext(ManagerContext::kNetworkManager, manager);
        LogCapture log;
        NetworkInfo(nullptr, "info %d", 1);
        NetworkLog(nullptr, "log %d", 2);
        NetworkError(nullptr, "error %d", 3);
        EXPECT_EQ(log.Contains("info 1", 3), c.info);
        EXPECT_EQ(log.Contains("log 2", 3), c.log);
        EXPECT_EQ(log.Contains("error 3", 0), c.error);
    }
}
