#include "Runtime/network/MasterServerInterface.h"

#include <cstring>

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/DataTable.h"
#include "Platform/raknet/RakPeerInterface.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/network/NetworkAddress.h"
#include "Runtime/network/NetworkLogging.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkNotifications.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/time/RealClock.h"

VORLA_IMPLEMENT_OBJECT_CLASS(MasterServerInterface)
VORLA_REGISTER_ENGINE_CLASS(MasterServerInterface, nullptr, nullptr, nullptr);

namespace {

enum MasterServerMessageID : uint8_t
{
    ID_MASTER_SERVER_IDENTIFIER = 200,
    ID_MASTER_SERVER_MOVED = 201,
    ID_MASTER_SERVER_MESSAGE = 202,
};

const char* const kColumnNames[MasterServerInterface::kHostCellCount] = {
    "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};
const RakNet::ColumnType kColumnTypes[MasterServerInterface::kHostCellCount] = {
    RakNet::NUMERIC, RakNet::STRING, RakNet::NUMERIC, RakNet::NUMERIC,
    RakNet::NUMERIC, RakNet::BINARY, RakNet::NUMERIC, RakNet::STRING};

const char* const kResolveError = "Cannot resolve master server address, you must be connected to the internet before "
                                  "using it or set the address to something accessible to you.";

RakNet::SystemAddress UnresolvedAddress()
{
    RakNet::SystemAddress address;
    address.binaryAddress = 0;
    address.port = MasterServerInterface::kDefaultPort;
    return address;
}

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

// An address of message 201: the complemented IPv4 address (network order), then the
// port big-endian.
RakNet::SystemAddress ReadMovedAddress(const uint8_t* bytes)
{
    RakNet::SystemAddress address;
    uint32_t inverted = 0;
    std::memcpy(&inverted, bytes, 4);
    address.binaryAddress = ~inverted;
    address.port = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    return address;
}

} // namespace

MasterServerInterface* GetMasterServerInterfacePtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kMasterServerInterface);
    return manager != nullptr && IsDerivedFrom(manager, MasterServerInterface::kClassID)
               ? static_cast<MasterServerInterface*>(manager)
               : nullptr;
}

MasterServerInterface& GetMasterServerInterface()
{
    return *GetMasterServerInterfacePtr();
}

MasterServerInterface::MasterServerInterface(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode)
{
    m_Peer = RakNet::RakNetworkFactory::GetRakPeerInterface();
    m_RegistrationClient = new RakNet::LightweightDatabaseClient();
    m_RegistrationClient->SetRequestTag(m_RequestTag);
    m_DatabaseClient.SetRequestTag(m_RequestTag);
    m_MasterServerID = UnresolvedAddress();
    m_HostDatabaseEntries.resize(kHostCellCount);
    m_LastQueryTime = GetRealClockSeconds();
}

MasterServerInterface::~MasterServerInterface()
{
    if (m_Peer != nullptr) {
        RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
        m_Peer = nullptr;
    }
    delete m_RegistrationClient;
    m_RegistrationClient = nullptr;
}

void MasterServerInterface::CleanupOnMainThread()
{
    if (m_Peer != nullptr) {
        RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
        m_Peer = nullptr;
    }
    GlobalGameManager::CleanupOnMainThread();
}

void MasterServerInterface::SetMasterServerHost(const char* host, uint16_t port)
{
    m_HostName = host != nullptr ? host : "";
    m_MasterServerID.binaryAddress = 0;
    m_MasterServerID.port = port;
}

bool MasterServerInterface::ResolveAddress()
{
    if (m_MasterServerID.binaryAddress != 0)
        return true;
    // Nothing is contacted until the host name is set.
    if (m_HostName.empty()) {
        ErrorString(kResolveError);
        return false;
    }
    ResolveServerAddress(m_MasterServerID, m_HostName.c_str(), "", kResolveError);
    return m_MasterServerID.binaryAddress != 0;
}

bool MasterServerInterface::CheckConnection()
{
    ResolveAddress();
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return false;
    RakNet::RakPeerInterface* peer = manager->GetPeer();
    if (peer != nullptr && peer->IsConnected(m_MasterServerID, false, false) && peer->IsActive())
        return true;
    ConnectToMasterServer();
    return false;
}

void MasterServerInterface::ConnectToMasterServer()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    RakNet::RakPeerInterface* peer = manager != nullptr ? manager->GetPeer() : nullptr;
    if (peer == nullptr || !peer->Connect(m_MasterServerID.ToString(false).c_str(), m_MasterServerID.port, nullptr, 0,
                                          0, 12, 500, 0)) {
        ErrorString("Internal error while attempting to connect to master server\n");
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, -5);
    }
    NetworkInfo(nullptr, "Attempting to connect to master server at %s:%d", m_MasterServerID.ToString(false).c_str(),
                m_MasterServerID.port);
    m_PendingRegister = true;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    if (m_PendingRegister || GetRealClockSeconds() - m_LastHostUpdateTime < 2.0)
        return;
    if (gameType.empty()) {
        ErrorString("Empty game type given during host registration, aborting");
        SendNetworkMessageToAll(kOnMasterServerEvent, 0);
        return;
    }
    if (gameName.empty()) {
        ErrorString("Empty game name given during host registration, aborting");
        SendNetworkMessageToAll(kOnMasterServerEvent, 1);
        return;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || manager->GetPort() == 0) {
        ErrorString("It's not possible to register a host until it is running.");
        SendNetworkMessageToAll(kOnMasterServerEvent, 2);
        return;
    }
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    manager->GetPeer()->AttachPlugin(m_RegistrationClient);
    if (!CheckConnection())
        return;

    UpdateHostRow();
    m_LastHostUpdateTime = GetRealClockSeconds();
    SendRowUpdate(false);
    const bool nat = m_HostDatabaseEntries[0].cellValue.i != 0.0;
    NetworkLog(nullptr,
               "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, "
               "\"%s\"",
               nat ? "" : "non-", m_GameName.c_str(), static_cast<int32_t>(m_HostDatabaseEntries[2].cellValue.i),
               static_cast<int32_t>(m_HostDatabaseEntries[3].cellValue.i),
               m_HostDatabaseEntries[4].cellValue.i != 0.0 ? "password protected" : "not password protected",
               m_Comment.c_str());
    m_Registered = true;
}

void MasterServerInterface::SendRowUpdate(bool withRowID)
{
    m_RegistrationClient->UpdateRow(m_GameType.c_str(), "", RakNet::RUM_UPDATE_EXISTING_ROW, withRowID,
                                    static_cast<uint32_t>(m_RowID), m_HostDatabaseEntries, m_MasterServerID, false);
}

bool MasterServerInterface::UpdateHostRow()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return false;
    const int32_t self = m_IsDedicatedServer ? 0 : 1;
    char ips[NetworkAddress::kMaxInternalIPs][NetworkAddress::kIPSlotSize];
    const int count = GetInternalIPs(ips);
    if (count == 0)
        LogString("Could not retrieve internal IP address. Host registration failed.");
    const std::string ipBlock(&ips[0][0], static_cast<size_t>(count) * NetworkAddress::kIPSlotSize);

    const double numbers[kHostCellCount] = {manager->GetUseNat() ? 1.0 : 0.0,
                                            0.0,
                                            static_cast<double>(manager->GetConnectionCount() + self),
                                            static_cast<double>(manager->GetMaxConnections() + self),
                                            manager->IsPasswordProtected() ? 1.0 : 0.0,
                                            0.0,
                                            static_cast<double>(manager->GetPort()),
                                            0.0};
    const std::string texts[kHostCellCount] = {"", m_GameName, "", "", "", ipBlock, "", m_Comment};

    // An empty stored IP block or game name always counts as changed.
    bool changed = m_HostDatabaseEntries[5].cellValue.c.empty() || m_HostDatabaseEntries[1].cellValue.c.empty();
    for (int i = 0; i < kHostCellCount && !changed; ++i) {
        const RakNet::TableCell& stored = m_HostDatabaseEntries[i].cellValue;
        if (kColumnTypes[i] == RakNet::NUMERIC)
            changed = static_cast<int64_t>(stored.i) != static_cast<int64_t>(numbers[i]);
        else
            changed = stored.c != texts[i];
    }
    if (!changed)
        return false;
    m_HostDatabaseEntries.clear();
    m_HostDatabaseEntries.resize(kHostCellCount);
    for (int i = 0; i < kHostCellCount; ++i) {
        MasterServerHostCell& cell = m_HostDatabaseEntries[i];
        cell.columnName = kColumnNames[i];
        cell.columnType = kColumnTypes[i];
        cell.cellValue.isEmpty = false;
        if (kColumnTypes[i] == RakNet::NUMERIC)
            cell.cellValue.i = numbers[i];
        else
            cell.cellValue.c = texts[i];
    }
    return true;
}

void MasterServerInterface::SendHostUpdate()
{
    if (m_PendingHostUpdate) {
        NetworkInfo(nullptr, "Still waiting for a master server reponse to another host update, ignoring this update.");
        return;
    }
    if (!CheckConnection() || !UpdateHostRow())
        return;
    m_LastHostUpdateTime = GetRealClockSeconds();
    if (m_RowID == -1) {
        SendRowUpdate(false);
        NetworkLog(nullptr, "Sent new host update to master server");
    } else {
        SendRowUpdate(true);
        NetworkLog(nullptr, "Sent host update to master server with identifier %d", m_RowID);
    }
    m_Registered = true;
}

void MasterServerInterface::NetworkUpdate()
{
    if (m_Peer == nullptr)
        return;
    const double now = GetRealClockSeconds();
    if (m_UpdateRate >= 1 && m_Registered && now - m_LastHostUpdateTime > m_UpdateRate && m_GameName.size() >= 2 &&
        !m_PendingRegister)
        SendHostUpdate();
    if (!m_Peer->IsActive())
        return;
    if (!m_Registered && !m_PendingRegister && now - m_LastQueryTime > 20.0)
        m_Peer->Shutdown(50);
    while (RakNet::Packet* packet = m_Peer->Receive()) {
        ProcessPacket(packet);
        m_Peer->DeallocatePacket(packet);
    }
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    m_LastQueryTime = GetRealClockSeconds();
    if (m_PendingQuery)
        return;
    if (gameType.empty()) {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    ResolveAddress();
    if (m_Peer->IsActive() && m_Peer->IsConnected(m_MasterServerID, false, false)) {
        m_DatabaseClient.QueryTable(m_GameType.c_str(), "", {}, {}, m_MasterServerID, false);
        return;
    }
    ConnectQueryPeer();
    m_PendingQuery = true;
}

void MasterServerInterface::ConnectQueryPeer()
{
    ResolveAddress();
    RakNet::SocketDescriptor socket(0, nullptr);
    if (!m_Peer->Startup(1, 30, &socket, 1, -99999))
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, -2);
    m_Peer->AttachPlugin(&m_DatabaseClient);
    if (!m_Peer->Connect(m_MasterServerID.ToString(false).c_str(), m_MasterServerID.port, nullptr, 0, 0, 12, 500, 0)) {
        if (m_Peer->NumberOfConnections() >= m_Peer->GetMaximumNumberOfPeers()) {
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        } else {
            ErrorString("Internal error while attempting to connect to master server.");
            SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, -3);
        }
    }
}

void MasterServerInterface::ProcessPacket(RakNet::Packet* packet)
{
    if (packet == nullptr || packet->length == 0)
        return;
    const uint8_t id = packet->data[0];
    const std::string sender = packet->systemAddress.ToString(true);
    switch (id) {
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
        LogFormat("Connected to master server at %s", sender.c_str());
        if (m_PendingRegister) {
            m_PendingRegister = false;
            const std::string type = m_GameType, name = m_GameName, comment = m_Comment;
            RegisterHost(type, name, comment);
        }
        if (m_PendingQuery) {
            m_PendingQuery = false;
            QueryHostList(std::string(m_GameType));
        }
        if (m_PendingHostUpdate) {
            m_PendingHostUpdate = false;
            SendHostUpdate();
        }
        break;
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
        ErrorFormat("Failed to connect to master server at %s", sender.c_str());
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, id);
        m_PendingRegister = m_PendingHostUpdate = m_Registered = false;
        break;
    case RakNet::ID_ALREADY_CONNECTED:
        NetworkError(nullptr, "Already connected to the master server, the server probably hasn't cleaned up because "
                              "of an abrupt disconnection.");
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, id);
        m_PendingQuery = false;
        break;
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
        LogString("Disconnected from master server");
        SendNetworkMessageToAll(kOnDisconnectedFromMasterServer, id);
        m_PendingQuery = false;
        break;
    case RakNet::ID_CONNECTION_LOST: {
        NetworkManager* manager = GetNetworkManagerPtr();
        if (manager != nullptr && manager->IsServer()) {
            LogString("Lost connection to master server, reconnecting and resending host info");
            m_PendingRegister = m_PendingHostUpdate = m_Registered = false;
            SendHostUpdate();
        } else {
            ErrorString("Connection with master server lost");
            SendNetworkMessageToAll(kOnDisconnectedFromMasterServer, id);
            m_PendingQuery = false;
        }
        break;
    }
    case RakNet::ID_CONNECTION_BANNED:
        ErrorString("Temporarily banned from the master server");
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, id);
        break;
    case RakNet::ID_DATABASE_QUERY_REPLY:
        ProcessHostList(packet);
        break;
    case RakNet::ID_DATABASE_UNKNOWN_TABLE:
        ErrorString("Unkown game type");
        break;
    case RakNet::ID_DATABASE_INCORRECT_PASSWORD:
        ErrorString("Incorrect master server password");
        break;
    case ID_MASTER_SERVER_IDENTIFIER:
    case ID_MASTER_SERVER_MOVED:
    case ID_MASTER_SERVER_MESSAGE:
        // The master server's own messages count only from its address.
        if (packet->systemAddress != m_MasterServerID) {
            NetworkInfo(nullptr, "Ignoring master server message %d from %s", id, sender.c_str());
            break;
        }
        if (id == ID_MASTER_SERVER_IDENTIFIER) {
            if (packet->length < 5) {
                NetworkError(nullptr, "Truncated identifier message from master server (%s)", sender.c_str());
                break;
            }
            const uint32_t identifier = ReadBigEndian32(packet->data + 1);
            LogFormat("Received identifier %u from master server", identifier);
            SendNetworkMessageToAll(kOnMasterServerEvent, 3);
            m_RowID = static_cast<int32_t>(identifier);
        } else if (id == ID_MASTER_SERVER_MOVED) {
            ProcessMasterServerMoved(packet);
        } else {
            ProcessMasterServerMessage(packet);
        }
        break;
    default:
        NetworkError(nullptr, "Unknown message from master server (%s) %d", sender.c_str(), id);
        break;
    }
}

void MasterServerInterface::ProcessHostList(RakNet::Packet* packet)
{
    LogString("Incoming host list query response from master server.");
    m_HostList.clear();
    RakNet::BitStream in(packet->data, packet->length);
    in.IgnoreBits(8);
    RakNet::DataTable table;
    if (table.Deserialize(in)) {
        for (const RakNet::TableRow& row : table.rows) {
            auto cell = [&row](size_t index) -> const RakNet::TableCell* {
                return index < row.cells.size() && !row.cells[index].isEmpty ? &row.cells[index] : nullptr;
            };
            const RakNet::TableCell* name = cell(5);
            const RakNet::TableCell* ip = cell(9);
            const RakNet::TableCell* port = cell(10);
            const RakNet::TableCell* guid = cell(12);
            if (name == nullptr || ip == nullptr || ip->c.empty() || port == nullptr || port->i == 0.0 ||
                guid == nullptr) {
                ErrorString("Received malformed data in the host list from the master server\n");
                continue;
            }
            auto number = [&cell](size_t index) {
                const RakNet::TableCell* c = cell(index);
                return c != nullptr ? static_cast<int32_t>(c->i) : 0;
            };
            HostData host;
            host.useNat = number(4);
            host.gameType = m_GameType;
            host.gameName = name->c;
            host.connectedPlayers = number(6);
            host.playerLimit = number(7);
            host.passwordProtected = number(8) != 0;
            host.port = number(10);
            host.comment = cell(11) != nullptr ? cell(11)->c : "";
            host.guid = guid->c;
            const std::string& block = ip->c;
            if (block.size() % NetworkAddress::kIPSlotSize != 0) {
                ErrorFormat("Malformed data inside IP information packet. Size was %f",
                            static_cast<double>(block.size()));
            } else {
                for (size_t at = 0; at < block.size(); at += NetworkAddress::kIPSlotSize) {
                    // Each slot has its own bound: a missing terminator ends it at 16 bytes.
                    const size_t length = strnlen(block.data() + at, NetworkAddress::kIPSlotSize);
                    if (length == 0)
                        break;
                    host.IP.emplace_back(block.data() + at, length);
                }
            }
            m_HostList.push_back(std::move(host));
        }
    }
    SendNetworkMessageToAll(kOnMasterServerEvent, 4);
}

void MasterServerInterface::ProcessMasterServerMoved(RakNet::Packet* packet)
{
    if (packet->length < 13) {
        NetworkError(nullptr, "Truncated relocation message from master server (%s)",
                     packet->systemAddress.ToString().c_str());
        return;
    }
    const RakNet::SystemAddress masterServer = ReadMovedAddress(packet->data + 1);
    const RakNet::SystemAddress facilitator = ReadMovedAddress(packet->data + 7);
    const RakNet::SystemAddress old = m_MasterServerID;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr) {
        manager->SetFacilitatorAddress(facilitator);
        manager->SetPreviousMasterServerAddress(old);
    }
    m_MasterServerID = masterServer;
    m_PendingRegister = m_PendingHostUpdate = m_Registered = false;
    if (manager != nullptr && manager->IsServer()) {
        manager->GetPeer()->CloseConnection(old, true);
        LogFormat("Redirecting master server host updates to %s", masterServer.ToString().c_str());
        LogFormat("Changing facilitator location to %s", facilitator.ToString().c_str());
        SendHostUpdate();
    } else {
        LogFormat("Redirecting master server host list queries to %s", masterServer.ToString().c_str());
        LogFormat("Changing facilitator location to %s", facilitator.ToString().c_str());
        m_Peer->Shutdown(200);
        m_Peer->DetachPlugin(&m_DatabaseClient);
        RequeryHostList();
    }
}

void MasterServerInterface::ProcessMasterServerMessage(RakNet::Packet* packet)
{
    if (packet->length < 5) {
        NetworkError(nullptr, "Truncated text message from master server (%s)", packet->systemAddress.ToString().c_str());
        return;
    }
    const int32_t length = static_cast<int32_t>(ReadBigEndian32(packet->data + 1));
    const size_t left = packet->length - 5;
    // The length is bounded by the bytes that are there.
    const size_t used = length < 1 ? 0 : std::min(static_cast<size_t>(length), left);
    const std::string text(reinterpret_cast<const char*>(packet->data + 5), used);
    LogFormat("Message from master server: %s", text.c_str());
}

void MasterServerInterface::UnregisterHost()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr && manager->GetPeer() != nullptr &&
        manager->GetPeer()->IsConnected(m_MasterServerID, false, false)) {
        m_RegistrationClient->RemoveRow(m_GameType.c_str(), "", static_cast<uint32_t>(m_RowID), m_MasterServerID,
                                        false);
        if (manager->IsServer())
            manager->GetPeer()->DetachPlugin(m_RegistrationClient);
    }
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

void MasterServerInterface::ShutdownQueryPeer()
{
    if (m_Peer == nullptr)
        return;
    m_Peer->Shutdown(200);
    m_Peer->DetachPlugin(&m_DatabaseClient);
}

void MasterServerInterface::NetworkOnApplicationQuit()
{
    if (m_Peer != nullptr)
        m_Peer->Shutdown(100);
    m_HostList.clear();
    m_MasterServerID = UnresolvedAddress();
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegister = m_PendingQuery = m_PendingHostUpdate = false;
    m_Registered = false;
    m_IsDedicatedServer = false;
    m_RowID = -1;
    m_UpdateRate = 10;
}
