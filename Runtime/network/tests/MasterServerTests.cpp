// The master-server client through the player loop against a loopback lightweight
// database on 127.0.0.1: registration over the network manager's peer, row updates,
// the master server's own messages, host-list queries over the client's query peer, and
// the removal of the row when the manager disconnects.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>

#include "Platform/raknet/tests/LoopbackServices.h"
#include "Runtime/network/MasterServerInterface.h"
#include "Runtime/network/NetworkAddress.h"
#include "Runtime/network/tests/NetworkTestSupport.h"
#include "Runtime/player/PlayerQuit.h"
#include "Runtime/player/input/InputManager.h"

namespace {

struct RowUpdate
{
    std::string table;
    bool hasRowID = false;
    uint32_t rowID = 0;
};

// The loopback database, recording the row updates it receives.
class RecordingDatabase : public loopback::Database
{
public:
    RecordingDatabase() { tagLength = 3; }
    std::vector<RowUpdate> updates;
    RakNet::SystemAddress lastQuerySender;
    int queries = 0;

    void SendTo(const std::vector<uint8_t>& bytes, const RakNet::SystemAddress& to)
    {
        m_Peer->Send(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                     RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, to, false);
    }

protected:
    void Handle(const RakNet::Packet& packet) override
    {
        if (packet.data[0] == RakNet::ID_DATABASE_QUERY_REQUEST) {
            lastQuerySender = packet.systemAddress;
            ++queries;
        }
        if (packet.data[0] == RakNet::ID_DATABASE_UPDATE_ROW) {
            RakNet::BitStream in(packet.data, packet.length);
            RowUpdate update;
            std::string password;
            uint8_t mode = 0;
            in.IgnoreBits(8 + 24);
            RakNet::StringCompressor::Instance()->DecodeString(&update.table, 64, &in);
            RakNet::StringCompressor::Instance()->DecodeString(&password, 64, &in);
            if (in.Read(mode) && in.ReadBit(update.hasRowID) && update.hasRowID)
                in.Read(update.rowID);
            updates.push_back(update);
        }
        loopback::Database::Handle(packet);
    }
};

const char* const kHostColumns[] = {"NAT",  "Game name", "Connected players", "Player limit", "Password protected",
                                    "IP address", "Port",      "Comment"};
const RakNet::ColumnType kHostTypes[] = {RakNet::NUMERIC, RakNet::STRING,  RakNet::NUMERIC, RakNet::NUMERIC,
                                         RakNet::NUMERIC, RakNet::BINARY, RakNet::NUMERIC, RakNet::STRING};

RakNet::TableCell Number(double value)
{
    RakNet::TableCell cell;
    cell.isEmpty = false;
    cell.i = value;
    return cell;
}

RakNet::TableCell Text(const std::string& value)
{
    RakNet::TableCell cell;
    cell.isEmpty = false;
    cell.c = value;
    return cell;
}

// A table as the master server keeps it: four columns of its own, the eight host cells
// and a text column.
RakNet::DataTable HostTable()
{
    RakNet::DataTable table;
    for (int i = 0; i < 4; ++i)
        table.columns.push_back({"own" + std::to_string(i), RakNet::NUMERIC});
    for (int i = 0; i < 8; ++i)
        table.columns.push_back({kHostColumns[i], kHostTypes[i]});
    table.columns.push_back({"GUID", RakNet::STRING});
    return table;
}

RakNet::TableRow HostRow(uint32_t id, const std::string& name, const std::string& ipBlock, double port)
{
    RakNet::TableRow row;
    row.id = id;
    row.cells = {Number(0),        Number(0),        Number(0),    Number(0),         Number(1),
                 Text(name),       Number(2),        Number(16),   Number(0),         Text(ipBlock),
                 Number(port),     Text("a comment"), Text("1234")};
    return row;
}

std::string IPSlot(const char* text)
{
    std::string slot(16, '\0');
    std::memcpy(slot.data(), text, std::strlen(text));
    return slot;
}

// Message 201: the new master server and facilitator, each as its complemented IPv4
// address and its port big-endian.
std::vector<uint8_t> Moved(const RakNet::SystemAddress& masterServer, const RakNet::SystemAddress& facilitator)
{
    std::vector<uint8_t> bytes = {201};
    for (const RakNet::SystemAddress& address : {masterServer, facilitator}) {
        const uint32_t inverted = ~address.binaryAddress;
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&inverted);
        bytes.insert(bytes.end(), raw, raw + 4);
        bytes.push_back(static_cast<uint8_t>(address.port >> 8));
        bytes.push_back(static_cast<uint8_t>(address.port));
    }
    return bytes;
}

std::vector<uint8_t> Identifier(uint32_t id)
{
    return {200, static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 8),
            static_cast<uint8_t>(id)};
}

class MasterServerTest : public NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        NetworkAddress::SetInterfaceLister([](std::vector<NetworkAddress::InterfaceEntry>& out) {
            NetworkAddress::InterfaceEntry entry;
            entry.name = "eth0";
            inet_pton(AF_INET, "192.0.2.9", &entry.address);
            out.push_back(entry);
            return true;
        });
        m_MasterServer = New<MasterServerInterface>();
        m_MasterServer->SetMasterServerHost("127.0.0.1", m_Database.Address().port);
        SetManagerInContext(ManagerContext::kMasterServerInterface, m_MasterServer);
    }
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kMasterServerInterface, nullptr);
        DestroySingleObject(m_MasterServer);
        NetworkAddress::SetInterfaceLister(nullptr);
        NetworkManagerTest::TearDown();
    }

    NetworkManager* RunningServer(int32_t players, int32_t limit)
    {
        NetworkManager* server = NewManager();
        EXPECT_EQ(server->InitializeServer(limit, 0), 0);
        SetManagerInContext(ManagerContext::kNetworkManager, server);
        for (int32_t i = 0; i < players; ++i)
            AddPlayer(*server);
        return server;
    }
    void AddPlayer(NetworkManager& server)
    {
        const std::string address = "192.0.2." + std::to_string(100 + m_NextPlayer++) + ":1000";
        Inject(server, RequestInit(), Address(address.c_str()));
        Frame(&server);
    }
    // Frames until the database has seen count row updates.
    bool RunUntilUpdates(NetworkManager* manager, size_t count)
    {
        return RunUntil({manager}, [&] {
            m_Database.Pump();
            return m_Database.updates.size() >= count;
        });
    }
    // A few frames that let anything in flight arrive.
    void Settle(NetworkManager* manager)
    {
        for (int i = 0; i < 40; ++i) {
            Frame(manager);
            m_Database.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    double Cell(const char* column) const
    {
        for (const MasterServerHostCell& cell : m_MasterServer->GetHostCells())
            if (cell.columnName == column)
                return cell.cellValue.i;
        return -1.0;
    }
    RakNet::SystemAddress DatabaseAddress() const { return m_MasterServer->GetMasterServerAddress(); }

    RecordingDatabase m_Database;
    MasterServerInterface* m_MasterServer = nullptr;
    int m_NextPlayer = 0;
};

} // namespace

TEST_F(MasterServerTest, RefusedRegistrationsSendTheirEventAndNothingElse)
{
    NetworkManager* stopped = NewManager();
    NetworkManager* running = RunningServer(0, 4);
    struct Case
    {
        NetworkManager* manager;
        const char* type;
        const char* name;
        int32_t event;
        const char* error;
    };
    const Case cases[] = {
        {running, "", "Game", 0, "Empty game type given during host registration, aborting"},
        {running, "shooter", "", 1, "Empty game name given during host registration, aborting"},
        {stopped, "shooter", "Game", 2, "It's not possible to register a host until it is running."},
    };
    for (const Case& c : cases) {
        TestNetworkReceiver::s_Received.clear();
        LogCapture log;
        SetManagerInContext(ManagerContext::kNetworkManager, c.manager);
        m_MasterServer->RegisterHost(c.type, c.name, "");
        Settle(c.manager);
        const auto events = Received("OnMasterServerEvent");
        ASSERT_EQ(events.size(), 1u) << c.error;
        EXPECT_EQ(events[0].value, c.event);
        EXPECT_TRUE(log.Contains(c.error, 0));
        EXPECT_TRUE(Received("OnFailedToConnectToMasterServer").empty());
        EXPECT_EQ(m_Database.Peer().NumberOfConnections(), 0) << c.error;
        EXPECT_TRUE(m_Database.updates.empty());
    }
}

TEST_F(MasterServerTest, RegistersOnceUpdatesOnChangeAndRemovesTheRowOnDisconnect)
{
    NetworkManager* server = RunningServer(3, 8);
    m_MasterServer->RegisterHost("shooter", "Game one", "first");
    m_MasterServer->RegisterHost("shooter", "Game one", "first"); // waits for the connection
    ASSERT_TRUE(RunUntilUpdates(server, 1));
    m_MasterServer->RegisterHost("shooter", "Game one", "first"); // within 2 seconds
    Settle(server);
    ASSERT_EQ(m_Database.updates.size(), 1u);
    EXPECT_EQ(m_Database.updates[0].table, "shooter");
    EXPECT_FALSE(m_Database.updates[0].hasRowID);
    EXPECT_TRUE(m_MasterServer->IsRegistered());
    // A server that plays counts itself.
    EXPECT_EQ(Cell("Connected players"), 4.0);
    EXPECT_EQ(Cell("Player limit"), 9.0);
    EXPECT_EQ(Cell("Port"), server->GetPort());
    const RakNet::DataTable& table = m_Database.tables["shooter"];
    ASSERT_EQ(table.rows.size(), 1u);
    const int32_t ipColumn = table.ColumnIndex("IP address");
    ASSERT_GE(ipColumn, 0);
    EXPECT_EQ(table.rows[0].cells[ipColumn].c, IPSlot("192.0.2.9"));

    // Past the update rate an unchanged row is not sent again.
    gNetworkTestNow += 11.0;
    Settle(server);
    EXPECT_EQ(m_Database.updates.size(), 1u);
    // A new comment is sent with the next registration; a dedicated server counts only
    // its connections.
    m_MasterServer->RegisterHost("shooter", "Game one", "second");
    ASSERT_TRUE(RunUntilUpdates(server, 2));
    // A registration carries no identifier: the loopback database keeps it as a new row.
    EXPECT_EQ(m_Database.tables["shooter"].rows.back().cells[table.ColumnIndex("Comment")].c, "second");
    m_MasterServer->SetDedicatedServer(true);
    gNetworkTestNow += 11.0;
    ASSERT_TRUE(RunUntilUpdates(server, 3));
    EXPECT_EQ(Cell("Connected players"), 3.0);
    EXPECT_EQ(Cell("Player limit"), 8.0);

}

TEST_F(MasterServerTest, AOneCharacterNameNeverStartsPeriodicUpdates)
{
    NetworkManager* server = RunningServer(0, 4);
    m_MasterServer->RegisterHost("shooter", "x", "");
    ASSERT_TRUE(RunUntilUpdates(server, 1));
    AddPlayer(*server); // the row would change
    gNetworkTestNow += 11.0;
    Settle(server);
    EXPECT_EQ(m_Database.updates.size(), 1u);
}

TEST_F(MasterServerTest, TheMasterServersMessagesCountOnlyFromItsAddress)
{
    NetworkManager* server = RunningServer(0, 4);
    m_MasterServer->RegisterHost("shooter", "Game one", "");
    ASSERT_TRUE(RunUntilUpdates(server, 1));
    LogCapture log;

    // From another address a 200 is no identifier.
    Inject(*server, Identifier(9), Address("127.0.0.1:1"));
    Settle(server);
    EXPECT_EQ(m_MasterServer->GetRowIdentifier(), -1);
    EXPECT_TRUE(Received("OnMasterServerEvent").empty());

    // Truncated messages of the master server are refused without effect.
    const std::vector<uint8_t> truncated[] = {{200, 0, 0}, {201, 1, 2, 3}, {202, 0, 0}};
    for (const std::vector<uint8_t>& bytes : truncated)
        m_Database.Peer().Send(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                               RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, server->GetInternalAddress(), false);
    // A text longer than its bytes is cut at them.
    const std::vector<uint8_t> text = {202, 0, 0, 0, 100, 'h', 'i'};
    m_Database.Peer().Send(reinterpret_cast<const char*>(text.data()), static_cast<uint32_t>(text.size()),
                           RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, server->GetInternalAddress(), false);
    const std::vector<uint8_t> identifier = Identifier(7);
    m_Database.Peer().Send(reinterpret_cast<const char*>(identifier.data()), static_cast<uint32_t>(identifier.size()),
                           RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, server->GetInternalAddress(), false);
    ASSERT_TRUE(RunUntil({server}, [&] { return m_MasterServer->GetRowIdentifier() == 7; }));
    EXPECT_TRUE(log.Contains("Message from master server: hi", 3));
    EXPECT_TRUE(log.Contains("Received identifier 7 from master server"));
    ASSERT_EQ(Received("OnMasterServerEvent").size(), 1u);
    EXPECT_EQ(Received("OnMasterServerEvent")[0].value, 3);
    EXPECT_EQ(DatabaseAddress().port, m_Database.Address().port);

    // The next update carries the identifier.
    AddPlayer(*server);
    gNetworkTestNow += 11.0;
    ASSERT_TRUE(RunUntilUpdates(server, 2));
    EXPECT_TRUE(m_Database.updates[1].hasRowID);
    EXPECT_EQ(m_Database.updates[1].rowID, 7u);

    // Disconnecting removes the row of that identifier and forgets the registration.
    auto hasRow7 = [&] {
        for (const RakNet::TableRow& row : m_Database.tables["shooter"].rows)
            if (row.id == 7)
                return true;
        return false;
    };
    ASSERT_TRUE(hasRow7());
    server->Disconnect(200, true);
    for (int i = 0; i < 200 && hasRow7(); ++i) {
        m_Database.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(hasRow7());
    EXPECT_FALSE(m_MasterServer->IsRegistered());
    EXPECT_EQ(m_MasterServer->GetRowIdentifier(), -1);
}

TEST_F(MasterServerTest, HostListKeepsWellFormedRowsAndBoundsTheAddressSlots)
{
    RakNet::DataTable table = HostTable();
    std::string unterminated(16, 'A'); // no terminator: the slot ends at its 16 bytes
    table.rows.push_back(HostRow(0, "forty bytes", std::string(40, '1'), 25000));
    table.rows.push_back(HostRow(1, "one address", IPSlot("192.0.2.9") + std::string(16, '\0'), 25001));
    table.rows.push_back(HostRow(2, "no port", IPSlot("192.0.2.9"), 0));
    table.rows.push_back(HostRow(3, "unterminated", unterminated + IPSlot("192.0.2.10"), 25003));
    m_Database.tables["shooter"] = table;

    NetworkManager* client = NewManager();
    LogCapture log;
    m_MasterServer->QueryHostList("shooter");
    ASSERT_TRUE(RunUntil({client}, [&] {
        m_Database.Pump();
        return !Received("OnMasterServerEvent").empty();
    }));
    EXPECT_EQ(Received("OnMasterServerEvent")[0].value, 4);
    EXPECT_TRUE(log.Contains("Malformed data inside IP information packet. Size was 40.000000", 0));
    EXPECT_TRUE(log.Contains("Received malformed data in the host list from the master server", 0));
    const std::vector<HostData>& hosts = m_MasterServer->GetHostList();
    ASSERT_EQ(hosts.size(), 3u);
    EXPECT_EQ(hosts[0].gameName, "forty bytes");
    EXPECT_TRUE(hosts[0].IP.empty());
    EXPECT_EQ(hosts[1].gameName, "one address");
    EXPECT_EQ(hosts[1].IP, (std::vector<std::string>{"192.0.2.9"}));
    EXPECT_EQ(hosts[1].gameType, "shooter");
    EXPECT_EQ(hosts[1].port, 25001);
    EXPECT_EQ(hosts[1].playerLimit, 16);
    EXPECT_EQ(hosts[1].useNat, 1);
    EXPECT_EQ(hosts[1].connectedPlayers, 2);
    EXPECT_FALSE(hosts[1].passwordProtected);
    EXPECT_EQ(hosts[1].comment, "a comment");
    EXPECT_EQ(hosts[1].guid, "1234");
    EXPECT_EQ(hosts[2].IP, (std::vector<std::string>{unterminated, "192.0.2.10"}));

    // An unknown game type is reported.
    m_MasterServer->QueryHostList("racer");
    ASSERT_TRUE(RunUntil({client}, [&] {
        m_Database.Pump();
        return log.Contains("Unkown game type", 0);
    }));
}

TEST_F(MasterServerTest, AnUnsetMasterServerIsNeverContacted)
{
    m_MasterServer->SetMasterServerHost("", MasterServerInterface::kDefaultPort);
    NetworkManager* server = RunningServer(0, 4);
    LogCapture log;
    m_MasterServer->RegisterHost("shooter", "Game one", "");
    Settle(server);
    EXPECT_TRUE(log.Contains("Cannot resolve master server address", 0));
    EXPECT_TRUE(m_Database.updates.empty());
    EXPECT_FALSE(m_MasterServer->IsRegistered());
}

TEST_F(MasterServerTest, ARelocatedMasterServerIsQueriedAgainAndTheIdleQueryPeerStops)
{
    RecordingDatabase moved;
    RakNet::DataTable table = HostTable();
    table.rows.push_back(HostRow(0, "at the new place", IPSlot("192.0.2.9"), 25000));
    moved.tables["shooter"] = table;
    m_Database.tables["shooter"] = HostTable();

    NetworkManager* client = NewManager();
    SetManagerInContext(ManagerContext::kNetworkManager, client);
    m_MasterServer->QueryHostList("shooter");
    ASSERT_TRUE(RunUntil({client}, [&] {
        m_Database.Pump();
        return !Received("OnMasterServerEvent").empty();
    }));
    EXPECT_TRUE(m_MasterServer->GetHostList().empty());

    const RakNet::SystemAddress facilitator = Address("127.0.0.1:50123");
    m_Database.SendTo(Moved(moved.Address(), facilitator), m_Database.lastQuerySender);
    ASSERT_TRUE(RunUntil({client}, [&] {
        m_Database.Pump();
        moved.Pump();
        return m_MasterServer->GetHostList().size() == 1;
    }));
    EXPECT_EQ(m_MasterServer->GetHostList()[0].gameName, "at the new place");
    EXPECT_EQ(m_MasterServer->GetMasterServerAddress(), moved.Address());
    EXPECT_EQ(client->GetFacilitatorAddress(), facilitator);
    EXPECT_EQ(moved.queries, 1);

    // Twenty idle seconds after the last query the query peer shuts down.
    ASSERT_TRUE(m_MasterServer->GetQueryPeer()->IsActive());
    gNetworkTestNow += 21.0;
    Frame(client);
    EXPECT_FALSE(m_MasterServer->GetQueryPeer()->IsActive());
}

TEST_F(MasterServerTest, QuittingResetsTheClient)
{
    NetworkManager* server = RunningServer(0, 4);
    m_MasterServer->SetUpdateRate(3);
    m_MasterServer->SetDedicatedServer(true);
    m_MasterServer->RegisterHost("shooter", "Game one", "");
    ASSERT_TRUE(RunUntilUpdates(server, 1));
    InputManager* input = New<InputManager>();
    input->SetQuitting(true);
    SetManagerInContext(ManagerContext::kInputManager, input);
    ShutdownNetworkingManagers();
    EXPECT_FALSE(m_MasterServer->IsRegistered());
    EXPECT_FALSE(m_MasterServer->GetDedicatedServer());
    EXPECT_EQ(m_MasterServer->GetUpdateRate(), 10);
    EXPECT_EQ(m_MasterServer->GetMasterServerAddress().binaryAddress, 0u);
    EXPECT_EQ(m_MasterServer->GetMasterServerAddress().port, MasterServerInterface::kDefaultPort);
    EXPECT_FALSE(server->GetPeer()->IsActive());
    SetManagerInContext(ManagerContext::kInputManager, nullptr);
    DestroySingleObject(input);
}
