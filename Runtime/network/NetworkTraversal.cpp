// Starting a server and connecting, and the ways around address translation: NAT
// punch-through through a facilitator, the relay proxy, internal connects after a ping and
// the connection tester. Relayed traffic is only taken from the configured proxy, pongs
// for an internal connect only from the addresses pinged for it.
#include <cstring>

#include "Platform/raknet/RakPeerInterface.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/network/ConnectionTester.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkNotifications.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/time/RealClock.h"

namespace {

const char* kConnectFailed =
    "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.";
// Room for the server, the facilitator, the proxy and a tester beside the players.
const uint16_t kServiceConnections = 4;

} // namespace

bool NetworkManager::StartPeer(uint16_t maxConnections, uint16_t port)
{
    if (m_Peer->IsActive())
        return true;
    RakNet::SocketDescriptor socket(port, m_BindHost.c_str());
    return m_Peer->Startup(maxConnections, 1, &socket, 1);
}

bool NetworkManager::ResolveProxyAddress()
{
    if (m_ProxyAddress.binaryAddress != 0)
        return true;
    char ip[65] = {};
    if (m_ProxyHost.empty() || !RakNet::DomainNameToIP(m_ProxyHost.c_str(), ip) ||
        !m_ProxyAddress.SetBinaryAddress(ip)) {
        ErrorString("Cannot resolve proxy address, make sure you are connected to the internet before connecting to a "
                    "server.");
        return false;
    }
    return true;
}

void NetworkManager::SetProxyHost(const char* host, uint16_t port)
{
    m_ProxyHost = host != nullptr ? host : "";
    m_ProxyAddress.binaryAddress = 0;
    m_ProxyAddress.port = port;
}

void NetworkManager::WriteRelayHeader(RakNet::BitStream& stream, const RakNet::SystemAddress& destination) const
{
    stream.Write(static_cast<uint8_t>(ID_RELAY_TO_CLIENT));
    const uint32_t inverted = ~destination.binaryAddress;
    stream.Write(reinterpret_cast<const char*>(&inverted), 4);
    stream.Write(destination.port);
}

int32_t NetworkManager::InitializeServer(int32_t connections, uint16_t listenPort)
{
    if (m_Peer == nullptr || m_Peer->IsActive() || connections < 0) {
        NetworkMessage(kNetworkError, "Failed to initialize network interface: it is already running.");
        return -1;
    }
    const uint16_t players = static_cast<uint16_t>(std::min(connections, 0xFFFF - kServiceConnections));
    if (!StartPeer(static_cast<uint16_t>(players + kServiceConnections), listenPort)) {
        NetworkMessage(kNetworkError, "Failed to initialize network interface. Is the listen port already in use?");
        return -1;
    }
    m_Peer->SetMaximumIncomingConnections(players);
    m_MaxConnections = connections;
    m_PeerType = kServer;
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    m_SendingGroups = 0xFFFFFFFFu;
    m_ViewIDAllocator.Clear(50, static_cast<uint32_t>(m_MinimumAllocatableViewIDs), 0, 0);
    const uint32_t ownBatches = m_ViewIDAllocator.GetInitialBatchCount();
    for (uint32_t i = 0; i < ownBatches; ++i)
        m_ViewIDAllocator.AllocateBatch(0);
    // With a facilitator set the server can be reached by punch-through: its plug-in
    // answers the facilitator's introductions.
    if (m_FacilitatorAddress.binaryAddress != 0) {
        if (!m_NatPunchthroughAttached) {
            m_Peer->AttachPlugin(&m_NatPunchthrough);
            m_NatPunchthroughAttached = true;
        }
        if (!m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, nullptr, 0))
            ErrorFormat("Failed to connect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
    }
    NetworkMessage(kNetworkInfo, "Running as server. Player ID is 0.");
    if (!m_UseProxy) {
        SendNetworkMessageToAll(kOnServerInitialized, 0);
        return 0;
    }
    // Through the relay the server is only initialized once the proxy answers.
    if (!ResolveProxyAddress()) {
        SendNetworkMessageToAll(kOnServerInitialized, -1);
        return 0;
    }
    if (!m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword.c_str(),
                         static_cast<int32_t>(m_ProxyPassword.size()))) {
        ErrorFormat("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
        SendNetworkMessageToAll(kOnServerInitialized, -1);
    }
    return 0;
}

int32_t NetworkManager::Connect(const char* host, uint16_t port, const char* password)
{
    const std::string hostText = host != nullptr ? host : "";
    const std::string passwordText = password != nullptr ? password : "";
    if (m_NatPunchthroughAttached) {
        m_Peer->DetachPlugin(&m_NatPunchthrough);
        m_NatPunchthroughAttached = false;
    }
    if (!StartPeer(kServiceConnections, 0)) {
        ErrorString(kConnectFailed);
        return -3;
    }
    if (m_UseProxy) {
        if (!ResolveProxyAddress())
            return -2;
        if (!m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword.c_str(),
                             static_cast<int32_t>(m_ProxyPassword.size()))) {
            ErrorFormat("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
            return -2;
        }
        NetworkMessage(kNetworkInfo, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        char ip[65] = {};
        RakNet::SystemAddress server;
        if (RakNet::DomainNameToIP(hostText.c_str(), ip) && server.SetBinaryAddress(ip))
            server.port = port;
        m_ServerAddress = server;
        if (!passwordText.empty()) {
            m_ServerPassword = passwordText;
            NetworkMessage(kNetworkError, "The server password is not sent through the relay proxy.");
        }
    } else {
        if (!m_Peer->Connect(hostText.c_str(), port, passwordText.c_str(), static_cast<int32_t>(passwordText.size()))) {
            ErrorString(kConnectFailed);
            return -3;
        }
        m_ServerPassword = passwordText;
    }
    NetworkMessage(kNetworkInfo, "Running as client. No player ID set yet.");
    return 0;
}

int32_t NetworkManager::ConnectThroughNAT(const RakNet::RakNetGUID& target, const char* password)
{
    if (m_FacilitatorAddress.binaryAddress == 0) {
        NetworkMessage(kNetworkError, "No NAT facilitator is set: cannot connect to %s.", target.ToString().c_str());
        return -3;
    }
    if (!StartPeer(kServiceConnections, 0)) {
        ErrorString(kConnectFailed);
        return -3;
    }
    if (!m_NatPunchthroughAttached) {
        m_Peer->AttachPlugin(&m_NatPunchthrough);
        m_NatPunchthroughAttached = true;
    }
    m_NATTarget = target;
    m_ServerPassword = password != nullptr ? password : "";
    if (m_Peer->IsConnected(m_FacilitatorAddress)) {
        m_NatPunchthrough.OpenNAT(m_NATTarget, m_FacilitatorAddress);
        return 0;
    }
    if (!m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, nullptr, 0)) {
        ErrorFormat("Failed to connect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
        return -3;
    }
    return 0;
}

void NetworkManager::StartInternalConnect(const std::vector<RakNet::SystemAddress>& addresses)
{
    if (addresses.empty() || !StartPeer(kServiceConnections, 0))
        return;
    for (const RakNet::SystemAddress& address : addresses)
        m_Peer->Ping(address.ToString(false).c_str(), address.port, false);
    m_InternalConnectTargets = addresses;
    m_ConnectingAfterPing = true;
    m_PingConnectTimestamp = GetRealClockSeconds();
}

void NetworkManager::HandlePong()
{
    const RakNet::SystemAddress sender = m_Packet->systemAddress;
    LogFormat("Received pong from %s", sender.ToString().c_str());
    if (!m_ConnectingAfterPing)
        return;
    bool pinged = false;
    for (const RakNet::SystemAddress& address : m_InternalConnectTargets)
        pinged = pinged || address == sender;
    if (!pinged)
        return;
    m_ConnectingAfterPing = false;
    m_InternalConnectTargets.clear();
    const std::string password = m_ServerPassword;
    Connect(sender.ToString(false).c_str(), sender.port, password.c_str());
}

void NetworkManager::SetFacilitatorAddress(const RakNet::SystemAddress& address)
{
    // Whether the old one was connected is asked before its connection is closed: a closing
    // connection no longer counts as connected.
    const bool wasConnected = m_Peer->IsConnected(m_FacilitatorAddress, false, false);
    m_Peer->CloseConnection(m_FacilitatorAddress, true, 0, RakNet::LOW_PRIORITY);
    m_OldFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (wasConnected && address.binaryAddress != 0 &&
        !m_Peer->Connect(address.ToString(false).c_str(), address.port, nullptr, 0))
        ErrorString("Internal problem connecting to new facilitator address");
}

void NetworkManager::HandleNatMessage(uint8_t messageID)
{
    const RakNet::Packet& packet = *m_Packet;
    RakNet::BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    switch (messageID) {
    case RakNet::ID_NAT_TARGET_NOT_CONNECTED:
    case RakNet::ID_NAT_CONNECTION_TO_TARGET_LOST: {
        RakNet::RakNetGUID guid;
        if (!in.Read(guid.g)) {
            NetworkMessage(kNetworkError, "Truncated NAT punch-through message %d from %s ignored.", messageID,
                           packet.systemAddress.ToString().c_str());
            return;
        }
        if (messageID == RakNet::ID_NAT_TARGET_NOT_CONNECTED)
            ErrorFormat("NAT target %s not connected to NAT facilitator %s\n", guid.ToString().c_str(),
                        packet.systemAddress.ToString().c_str());
        else
            ErrorFormat("Connection to target %s lost\n", guid.ToString().c_str());
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        return;
    }
    case RakNet::ID_NAT_PUNCHTHROUGH_FAILED: {
        bool initiator = false;
        if (!in.ReadBit(initiator))
            initiator = false;
        if (initiator) {
            ErrorFormat("Initiating NAT punchthrough attempt to target %s failed\n", packet.guid.ToString().c_str());
            SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        } else {
            ErrorFormat("Receiving NAT punchthrough attempt from target %s failed\n", packet.guid.ToString().c_str());
        }
        return;
    }
    case RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED:
        if (packet.length < 2) {
            NetworkMessage(kNetworkError, "Truncated NAT punch-through message %d from %s ignored.", messageID,
                           packet.systemAddress.ToString().c_str());
            return;
        }
        if (packet.data[1] != 0) {
            NetworkMessage(kNetworkInfo, "Successfully performed NAT punchthrough to %s\n",
                           packet.systemAddress.ToString().c_str());
            m_ServerAddress = packet.systemAddress;
            if (!m_Peer->Connect(m_ServerAddress.ToString(false).c_str(), m_ServerAddress.port,
                                 m_ServerPassword.c_str(), static_cast<int32_t>(m_ServerPassword.size())))
                ErrorString(kConnectFailed);
        } else {
            NetworkMessage(kNetworkInfo, "Successfully accepted NAT punchthrough connection from %s\n",
                           packet.systemAddress.ToString().c_str());
        }
        return;
    default:
        return;
    }
}

void NetworkManager::HandleProxyServerInit()
{
    m_BitStream = RakNet::BitStream(m_Packet->data, m_Packet->length);
    m_BitStream.IgnoreBits(8);
    int32_t version = 0;
    uint16_t relayPort = 0;
    if (!m_BitStream.Read(version) || !m_BitStream.Read(relayPort)) {
        NetworkMessage(kNetworkError, "Truncated proxy answer from %s ignored.",
                       m_Packet->systemAddress.ToString().c_str());
        return;
    }
    NetworkMessage(kNetworkLog, "Proxy version %d", version);
    if (relayPort != 0) {
        m_RelayPort = relayPort;
        NetworkMessage(kNetworkLog, "Successfully initialized relay service from proxy server. Using port %u.",
                       static_cast<unsigned>(relayPort));
        SendNetworkMessageToAll(kOnServerInitialized, -2);
    } else {
        NetworkMessage(kNetworkLog,
                       "Failed to initialize relay service from proxy server. No available ports reported.");
        SendNetworkMessageToAll(kOnServerInitialized, -1);
    }
}

void NetworkManager::HandleRelayedMessage()
{
    const RakNet::Packet& packet = *m_Packet;
    const std::string sender = packet.systemAddress.ToString();
    if (!m_UseProxy || packet.systemAddress != m_ProxyAddress) {
        NetworkMessage(kNetworkError, "Relayed message from %s ignored: it is not the relay proxy.", sender.c_str());
        return;
    }
    // Header: id, the client's inverted address and its port; then the client's message.
    const uint32_t kHeaderBytes = 7;
    const bool timestamped = packet.length > kHeaderBytes && packet.data[kHeaderBytes] == RakNet::ID_TIMESTAMP;
    const uint32_t innerAt = timestamped ? 16 : kHeaderBytes;
    if (packet.length <= innerAt) {
        NetworkMessage(kNetworkError, "Truncated relayed message from %s ignored.", sender.c_str());
        return;
    }
    m_BitStream = RakNet::BitStream(packet.data, packet.length);
    m_BitStream.IgnoreBits(8);
    uint32_t inverted = 0;
    RakNet::SystemAddress client;
    m_BitStream.Read(reinterpret_cast<char*>(&inverted), 4);
    m_BitStream.Read(client.port);
    client.binaryAddress = ~inverted;
    const uint8_t inner = packet.data[innerAt];
    switch (inner) {
    case RakNet::ID_RPC:
        if (const char* error = m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(packet.data) + kHeaderBytes,
                                                        packet.length - kHeaderBytes, client))
            NetworkMessage(kNetworkError, "Error receiving proxy RPC: %s", error);
        break;
    case ID_STATE_UPDATE:
    case ID_STATE_INITIAL:
        NetworkMessage(kNetworkLog, "State update from client %s, through proxy", client.ToString().c_str());
        HandleStateUpdate(client);
        break;
    case ID_REQUEST_CLIENT_INIT: {
        m_BitStream.IgnoreBits((innerAt + 1 - kHeaderBytes) * 8);
        int32_t version = 0;
        if (!m_BitStream.Read(version)) {
            NetworkMessage(kNetworkError, "Truncated relayed message from %s ignored.", sender.c_str());
            return;
        }
        NetworkMessage(kNetworkLog, "Proxy version %d", version);
        HandleClientInit(client);
        break;
    }
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
        NetworkMessage(kNetworkInfo, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                       GetIndexFromAddress(client), client.ToString().c_str());
        HandleClientDisconnect(client);
        break;
    default:
        NetworkMessage(kNetworkError, "Unhandled relayed message %d from %s", inner, sender.c_str());
        break;
    }
}

int32_t NetworkManager::TestConnection(bool natTypeTest, bool forceTest)
{
    if (m_ConnTester != nullptr && !forceTest)
        return m_ConnStatus;
    if (m_ConnTesterAddress.binaryAddress == 0) {
        NetworkMessage(kNetworkError, "No connection tester is set: the connection cannot be tested.");
        return -2;
    }
    delete m_ConnTester;
    m_ConnTester = new ConnectionTester(
        *this, m_ConnTesterAddress, natTypeTest ? ConnectionTester::kModeNatType : ConnectionTester::kModeConnectBack,
        m_BindHost.c_str());
    m_ConnStatus = m_ConnTester->GetStatus();
    return m_ConnStatus;
}
