// The network manager's dispatch of received packets: the kit's status messages, the
// initialization handshake that makes a connection a player, lost connections and the
// routing of state updates to their views. Every packet is outside input: each read is
// checked and a short packet ends its handler with a log line.
#include <cstring>

#include "Platform/raknet/RakPeerInterface.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/network/ConnectionTester.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkNotifications.h"
#include "Runtime/network/NetworkViewLink.h"
#include "Runtime/objects/messages/EngineMessages.h"

namespace {

const int32_t kProtocolVersion = 1;

} // namespace

void NetworkManager::ProcessPacket(uint8_t messageID)
{
    const RakNet::Packet& packet = *m_Packet;
    const RakNet::SystemAddress& senderAddress = packet.systemAddress;
    const std::string sender = senderAddress.ToString();
    switch (messageID) {
    case RakNet::ID_INTERNAL_PING:
        break;
    case RakNet::ID_RPC:
        if (const char* error =
                m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(packet.data), packet.length, senderAddress))
            NetworkMessage(kNetworkError, "%s", error);
        break;
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
        HandleConnectionAccepted();
        break;
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
        ErrorFormat("The connection request to %s failed. Are you sure the server can be connected to?",
                    sender.c_str());
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        break;
    case RakNet::ID_ALREADY_CONNECTED:
        NetworkMessage(kNetworkError,
                       "Failed to connect to %s because this system is already connected. This can occur when the "
                       "network connection is disconnected too quickly for the remote system to receive the disconnect "
                       "notification, for example when using Network.Disconnect(0).",
                       sender.c_str());
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        break;
    case RakNet::ID_NEW_INCOMING_CONNECTION:
        if (m_ConnTester != nullptr && senderAddress == m_ConnTesterAddress) {
            m_ConnStatus = 2;
            m_ConnTester->ReportReachable();
        } else if (IsServer()) {
            NetworkMessage(kNetworkInfo, "New connection established (%s)", sender.c_str());
        } else {
            m_Peer->CloseConnection(senderAddress, true, 0, RakNet::LOW_PRIORITY);
            NetworkMessage(kNetworkError, "New incoming connection but not a server.");
        }
        break;
    case RakNet::ID_NO_FREE_INCOMING_CONNECTIONS:
        ErrorString("The system we attempted to connect to is not accepting new connections.");
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        break;
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
    case RakNet::ID_CONNECTION_LOST:
        HandleLostConnection(messageID);
        break;
    case RakNet::ID_RSA_PUBLIC_KEY_MISMATCH:
        ErrorString("We preset an RSA public key which does not match what the system we connected to is using.");
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        break;
    case RakNet::ID_CONNECTION_BANNED:
        ErrorString("We are banned from the system we attempted to connect to.");
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        break;
    case RakNet::ID_INVALID_PASSWORD:
        if (senderAddress == m_ProxyAddress)
            ErrorString("The proxy server is using a password and has refused our connection because we did not set "
                        "it correctly.");
        else
            ErrorString("The remote system is using a password and has refused our connection because we did not set "
                        "the correct password.");
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        break;
    case RakNet::ID_MODIFIED_PACKET:
        ErrorString("A packet has been tampered with in transit.");
        break;
    case RakNet::ID_PONG:
        HandlePong();
        break;
    case RakNet::ID_NAT_TARGET_NOT_CONNECTED:
    case RakNet::ID_NAT_CONNECTION_TO_TARGET_LOST:
    case RakNet::ID_NAT_PUNCHTHROUGH_FAILED:
    case RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED:
        HandleNatMessage(messageID);
        break;
    case ID_STATE_UPDATE:
    case ID_STATE_INITIAL:
        m_BitStream = RakNet::BitStream(packet.data, packet.length);
        HandleStateUpdate(senderAddress);
        break;
    case ID_CLIENT_INIT:
        HandleServerInit();
        break;
    case ID_REMOVE_RPCS:
        m_BitStream = RakNet::BitStream(packet.data, packet.length);
        HandleRemoveRPCsRequest();
        break;
    case ID_REQUEST_CLIENT_INIT:
        // The request follows its id, after the timestamp when one leads.
        m_BitStream = RakNet::BitStream(packet.data, packet.length);
        m_BitStream.IgnoreBits(packet.data[0] == RakNet::ID_TIMESTAMP ? 80 : 8);
        HandleClientInit(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
        break;
    case ID_RELAYED_FROM_CLIENT:
        HandleRelayedMessage();
        break;
    case ID_PROXY_SERVER_INIT:
        if (m_UseProxy && senderAddress == m_ProxyAddress) {
            HandleProxyServerInit();
            break;
        }
        [[fallthrough]];
    default:
        NetworkMessage(kNetworkError, "Unhandled message %d from %s", packet.length > 0 ? packet.data[0] : 0,
                       sender.c_str());
        break;
    }
}

void NetworkManager::HandleConnectionAccepted()
{
    const RakNet::SystemAddress sender = m_Packet->systemAddress;
    if (sender == m_FacilitatorAddress && (IsServer() || m_NatPunchthroughAttached)) {
        NetworkMessage(kNetworkInfo, "Connected to facilitator at %s\n", sender.ToString().c_str());
        if (!IsServer()) {
            const std::string facilitator = m_FacilitatorAddress.ToString().substr(0, 31);
            NetworkMessage(kNetworkInfo, "Doing NAT punch through to %s using %s\n", m_NATTarget.ToString().c_str(),
                           facilitator.c_str());
            m_NatPunchthrough.OpenNAT(m_NATTarget, m_FacilitatorAddress);
        }
        return;
    }
    if (sender == m_ProxyAddress && IsServer()) {
        if (!m_UseProxy) {
            ErrorString("Connected to proxy server but proxy support not enabled.");
            return;
        }
        m_BitStream.Reset();
        m_BitStream.Write(static_cast<uint8_t>(ID_PROXY_SERVER_INIT));
        m_BitStream.Write(static_cast<int32_t>(1));
        if (!m_Peer->Send(&m_BitStream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, m_ProxyAddress, false))
            ErrorString("Failed to send server init to proxy server.");
        else
            NetworkMessage(kNetworkInfo, "Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str());
        return;
    }

    m_BitStream.Reset();
    bool sent = false;
    if (m_UseProxy) {
        // The server password never goes to the relay: password-protected servers are not
        // reached through it.
        m_BitStream.Write(static_cast<uint8_t>(ID_PROXY_CLIENT_INIT));
        m_BitStream.Write(static_cast<int32_t>(1));
        const uint32_t inverted = ~m_ServerAddress.binaryAddress;
        m_BitStream.Write(reinterpret_cast<const char*>(&inverted), 4);
        m_BitStream.Write(m_ServerAddress.port);
        m_BitStream.Write0();
        m_BitStream.WriteBit(m_NatPunchthroughAttached);
        m_BitStream.Write(static_cast<int32_t>(1));
        sent = m_Peer->Send(&m_BitStream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, m_ProxyAddress, false);
        NetworkMessage(kNetworkInfo, "Sending init req. to %s, relayed through proxy",
                       m_ServerAddress.ToString().c_str());
    } else {
        m_ServerAddress = sender;
        m_BitStream.Write(static_cast<uint8_t>(ID_REQUEST_CLIENT_INIT));
        m_BitStream.Write(kProtocolVersion);
        sent = m_Peer->Send(&m_BitStream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, sender, false);
    }
    if (!sent)
        ErrorString("Failed to send client init to server.");
    NetworkMessage(kNetworkInfo, "Connected to %s\n", sender.ToString().c_str());
}

void NetworkManager::HandleClientInit(const RakNet::SystemAddress& relayedAddress)
{
    const bool relayed = relayedAddress != RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    const RakNet::SystemAddress address = relayed ? relayedAddress : m_Packet->systemAddress;
    if (!IsServer()) {
        NetworkMessage(kNetworkError, "Initialization request from %s ignored: this peer is not a server.",
                       address.ToString().c_str());
        return;
    }
    // A connection becomes a player once: a repeated request gets no second record or batches.
    if (FindPlayer(address) != nullptr) {
        NetworkMessage(kNetworkError, "Repeated initialization request from %s ignored.", address.ToString().c_str());
        return;
    }
    int32_t protocol = 0;
    if (!m_BitStream.Read(protocol)) {
        NetworkMessage(kNetworkError, "Truncated initialization request from %s ignored.", address.ToString().c_str());
        return;
    }
    const int32_t playerID = ++m_HighestPlayerID;
    NetworkMessage(kNetworkLog, "Network protocol version %d connected", protocol);

    m_BitStream.Reset();
    NetworkPlayerRecord record;
    record.playerIndex = playerID;
    record.initIndex = AllocateInitIndex();
    record.guid = m_Packet->guid.ToString();
    record.address = address;
    record.relayed = relayed;
    if (relayed) {
        NetworkMessage(kNetworkInfo, "Registering new proxied client %s", address.ToString().c_str());
        WriteRelayHeader(m_BitStream, address);
    }
    m_Players.push_back(record);

    const uint32_t batchSize = m_ViewIDAllocator.GetBatchSize();
    const uint32_t minimum = static_cast<uint32_t>(m_MinimumAllocatableViewIDs);
    const uint32_t batchCount = batchSize == 0 ? 1 : (minimum - 1) / batchSize + 1;
    m_BitStream.Write(static_cast<uint8_t>(ID_CLIENT_INIT));
    m_BitStream.Write(kProtocolVersion);
    m_BitStream.Write(m_PlayerID);
    m_BitStream.Write(playerID);
    m_BitStream.Write(batchSize);
    m_BitStream.Write(batchCount);
    for (uint32_t i = 0; i < batchCount; ++i)
        m_BitStream.Write(m_ViewIDAllocator.AllocateBatch(playerID));
    NetworkMessage(kNetworkLog, "Allocated %d batches of size %d for player %d", static_cast<int>(batchCount),
                   static_cast<int>(batchSize), playerID);

    if (m_Peer->Send(&m_BitStream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, m_Packet->systemAddress, false))
        NetworkMessage(kNetworkInfo, "Sent initalization to player %d", playerID);
    else
        ErrorString("Failed to send initialization message to new client");
    SendBufferedRPCs(record);
    SendNetworkMessageToAll(kOnPlayerConnected, playerID);
}

void NetworkManager::HandleServerInit()
{
    const RakNet::SystemAddress sender = m_Packet->systemAddress;
    // Only the server (or the proxy) this peer connected to hands out its identity.
    const RakNet::SystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    if (IsClient()) {
        NetworkMessage(kNetworkError, "Repeated client initialization from %s ignored.", sender.ToString().c_str());
        return;
    }
    if (sender != expected) {
        NetworkMessage(kNetworkError, "Client initialization from %s ignored: it is not the server.",
                       sender.ToString().c_str());
        return;
    }
    m_BitStream = RakNet::BitStream(m_Packet->data, m_Packet->length);
    m_BitStream.IgnoreBits(8);
    int32_t protocol = 0, serverID = 0, ownID = 0;
    uint32_t batchSize = 0, batchCount = 0;
    if (!m_BitStream.Read(protocol) || !m_BitStream.Read(serverID) || !m_BitStream.Read(ownID) ||
        !m_BitStream.Read(batchSize) || !m_BitStream.Read(batchCount)) {
        NetworkMessage(kNetworkError, "Truncated client initialization from %s ignored.", sender.ToString().c_str());
        return;
    }
    // The count is bounded by the bits that are there.
    if (batchCount > m_BitStream.GetNumberOfUnreadBits() / 32) {
        NetworkMessage(kNetworkError, "Client initialization from %s names %u batches but holds %u; ignored.",
                       sender.ToString().c_str(), batchCount, m_BitStream.GetNumberOfUnreadBits() / 32);
        return;
    }
    m_PlayerID = ownID;
    m_ViewIDAllocator.Clear(batchSize, static_cast<uint32_t>(m_MinimumAllocatableViewIDs), serverID, ownID);
    for (uint32_t i = 0; i < batchCount; ++i) {
        uint32_t batch = 0;
        m_BitStream.Read(batch);
        m_ViewIDAllocator.FeedAvailableBatch(batch);
    }
    NetworkPlayerRecord server;
    server.playerIndex = serverID;
    server.initIndex = 0;
    server.address = sender;
    server.relayed = false;
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendingGroups = 0xFFFFFFFFu;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    SendNetworkMessageToAllNoArgument(kOnConnectedToServer);
    NetworkMessage(kNetworkInfo, "Set player ID to %d\n", m_PlayerID);
}

void NetworkManager::HandleLostConnection(uint8_t messageID)
{
    const RakNet::SystemAddress sender = m_Packet->systemAddress;
    if (IsServer() && (sender == m_OldMasterServerAddress || sender == m_OldFacilitatorAddress))
        return;
    if (sender == m_ConnTesterAddress)
        return;
    if (IsServer() && sender == m_FacilitatorAddress) {
        if (m_Peer->Connect(sender.ToString(false).c_str(), sender.port, nullptr, 0))
            LogString("Connection lost to NAT facilitator, reconnecting.\n");
        else
            ErrorFormat("Failed to reconnect to NAT facilitator at %s\n", sender.ToString().c_str());
        return;
    }
    if (sender == m_ProxyAddress) {
        NetworkMessage(kNetworkLog, "Lost connection to proxy server at %s", sender.ToString().c_str());
        if (IsClient())
            SendNetworkMessageToAll(kOnDisconnectedFromServer, messageID);
        return;
    }
    if (IsServer()) {
        NetworkMessage(kNetworkInfo, "A client has disconnected from this server. Player ID %d, IP %s",
                       GetIndexFromAddress(sender), sender.ToString().c_str());
        HandleClientDisconnect(sender);
        return;
    }
    LogString("The server has disconnected from the client. Most likely the server has shut down.");
    HandleServerDisconnect(messageID);
}

void NetworkManager::HandleClientDisconnect(const RakNet::SystemAddress& address)
{
    NetworkPlayerRecord* player = FindPlayer(address);
    if (player == nullptr) {
        ErrorString("A client which was not in the connected player list disconnected. ???");
        return;
    }
    player->isDisconnected = true;
    const int32_t playerID = player->playerIndex;
    const int32_t initIndex = player->initIndex;
    SendNetworkMessageToAll(kOnPlayerDisconnected, playerID);
    if (initIndex >= 0 && static_cast<size_t>(initIndex) < m_UsedInitIndices.size())
        m_UsedInitIndices[initIndex] = false;
    // Looked up again: the notification may have changed the table.
    for (auto it = m_Players.begin(); it != m_Players.end(); ++it) {
        if (it->address == address) {
            m_Players.erase(it);
            break;
        }
    }
}

void NetworkManager::HandleServerDisconnect(uint8_t messageID)
{
    SendNetworkMessageToAll(kOnDisconnectedFromServer, messageID);
    m_PeerType = kDisconnected;
    m_Players.clear();
}

void NetworkManager::HandleStateUpdate(const RakNet::SystemAddress& sender)
{
    uint8_t id = 0;
    double timestamp = -1.0;
    NetworkViewID viewID;
    bool complete = m_BitStream.Read(id);
    if (complete && id == RakNet::ID_TIMESTAMP) {
        RakNet::RakNetTime time = 0;
        complete = m_BitStream.Read(time) && m_BitStream.Read(id);
        timestamp = static_cast<double>(time) / 1000.0;
    }
    complete = complete && viewID.Read(m_BitStream);
    if (!complete) {
        NetworkMessage(kNetworkError, "Truncated state update from %s ignored.", sender.ToString().c_str());
        return;
    }
    NetworkMessageInfo info;
    info.timestamp = timestamp;
    info.sender = GetIndexFromAddress(sender);
    info.viewID = viewID;

    NetworkViewLink* view = ViewIDToNetworkView(viewID);
    if (view == nullptr) {
        NetworkMessage(kNetworkError, "Received state update for view id' %s' but the NetworkView doesn't exist",
                       viewID.ToString().c_str());
        return;
    }
    const NetworkPlayerRecord* player = FindPlayer(sender);
    const uint32_t group = view->GetGroup();
    if (player == nullptr || group >= 32 || (player->receivingGroups & (1u << group)) == 0) {
        NetworkLogAtLevel(m_DebugLevel, kNetworkInfo, view->GetContextInstanceID(),
                          "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                          viewID.ToString().c_str(), static_cast<int>(group));
        return;
    }
    if (IsClient()) {
        if (view->GetOwnerAddress().binaryAddress != 0) {
            NetworkMessage(kNetworkError,
                           "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        const RakNet::SystemAddress& expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        if (m_Packet->systemAddress != expected) {
            NetworkMessage(kNetworkError,
                           "State update was received from someone else than the server. Packet was ignored. Sender "
                           "was %s",
                           m_Packet->systemAddress.ToString().c_str());
            return;
        }
    } else if (IsServer() && player->playerIndex != GetOwnerOfViewID(viewID)) {
        // Only the owner of a view may move it; anyone else's state would overwrite it.
        NetworkMessage(kNetworkError, "State update for view ID %s from player %d, who does not own it, was ignored.",
                       viewID.ToString().c_str(), player->playerIndex);
        return;
    }
    view->OnStateUpdate(m_BitStream, info, id);
}
