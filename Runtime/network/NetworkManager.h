// NetworkManager: the global manager of the legacy multiplayer layer (class 149, manager
// context slot 13). It owns the peer of the peer kit, the player table, the view lists,
// the buffer of calls kept for late joiners, the view-id allocator, the prefabs that may
// be instantiated over the network and the settings of the NAT facilitator, relay proxy
// and connection tester. The player loop drains the peer's packets into the message
// handlers each frame and, at the send rate, sends the state of the synchronized views.
//
// Everything runs on the main thread; the peer's receive thread only fills its queue.
// Host settings (facilitator, proxy, tester) start unset: nothing is contacted until a
// script or the master-server client sets them.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/NatPunchthroughClient.h"
#include "Platform/raknet/RakNetTypes.h"
#include "Runtime/network/NetworkLogging.h"
#include "Runtime/network/NetworkPlayerRecord.h"
#include "Runtime/network/NetworkViewIDAllocator.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

namespace RakNet {
class RakPeerInterface;
struct RPCParameters;
} // namespace RakNet
class ConnectionTester;
class PingTime;
class NetworkViewLink;
class Object;
class Transform;

// The 128-bit asset identifier, compared as four unsigned words in order.
struct NetworkAssetGUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    bool operator<(const NetworkAssetGUID& o) const
    {
        for (int i = 0; i < 4; ++i) {
            if (data[i] != o.data[i])
                return data[i] < o.data[i];
        }
        return false;
    }
    bool operator==(const NetworkAssetGUID& o) const { return !(*this < o) && !(o < *this); }

    static const char* GetTypeString() { return "GUID"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
};

// A call kept for players that join later; the manager owns the parameter copy.
struct RPCBufferEntry
{
    std::string name;
    NetworkViewID viewID;
    int32_t playerIndex = -1;
    uint32_t group = 0;
    RakNet::BitStream* parameters = nullptr;
};

// The engine's message ids, after the kit's.
enum NetworkMessageID : uint8_t
{
    ID_STATE_UPDATE = 127,
    ID_STATE_INITIAL = 128,
    ID_CLIENT_INIT = 129,
    ID_REMOVE_RPCS = 130,
    ID_REQUEST_CLIENT_INIT = 131,
    ID_PROXY_CLIENT_INIT = 132,
    ID_RELAY_TO_SERVER = 133,
    ID_RELAY_TO_CLIENT = 134,
    ID_RELAYED_FROM_CLIENT = 135,
    ID_PROXY_SERVER_INIT = 136,
};

class NetworkManager : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(NetworkManager, GlobalGameManager, 149)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    enum PeerType
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2,
    };

    NetworkManager(MemoryLabel label, CreationMode mode);
    ~NetworkManager() override;

    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupOnMainThread() override;
    bool IgnoreReferencesWhenCollecting() const override { return true; }
    // The per-frame update and the quit reset of the player loop.
    void UpdateNetworking() override { NetworkUpdate(); }
    void ShutdownNetworking() override { NetworkOnApplicationQuit(); }

    void NetworkUpdate();
    void NetworkOnApplicationQuit();
    void Disconnect(int32_t timeoutMS, bool resetParameters = true);

    // Queues an ICMP ping request (the queue takes its own reference); the update starts
    // the ping thread on the front request when the thread is idle.
    void QueuePing(PingTime* request);
    size_t GetQueuedPingCount() const { return m_PingQueue.size(); }
    // Waits for the ping thread to end.
    void WaitForPingThread();

    // Starting a server: binds the port (0: any free one) and becomes peer type server with
    // player id 0 and the server's own first view-id batches. With the relay proxy the
    // server first registers with it. 0 on success, -1 when the peer cannot start.
    int32_t InitializeServer(int32_t connections, uint16_t listenPort);
    // Connecting as a client: starts the peer when needed. 0 on success, -2 when the relay
    // proxy cannot be reached, -3 when the direct connection cannot start.
    int32_t Connect(const char* host, uint16_t port, const char* password);
    // Connecting to a server known by its GUID through the facilitator (punch-through).
    int32_t ConnectThroughNAT(const RakNet::RakNetGUID& target, const char* password);
    // Tries the NAT target's internal addresses first: pings each, and the first pong from
    // one of them starts the connection. Gives up after 6 seconds.
    void StartInternalConnect(const std::vector<RakNet::SystemAddress>& addresses);
    // Client: asks the server for one more view-id batch.
    bool RequestViewIDBatch();
    // The connection test: creates the tester on the first call; the status (see
    // ConnectionTester). forceTest starts a new test.
    int32_t TestConnection(bool natTypeTest, bool forceTest);

    // Settings.
    void SetFacilitatorAddress(const RakNet::SystemAddress& address);
    void SetPreviousMasterServerAddress(const RakNet::SystemAddress& address) { m_OldMasterServerAddress = address; }
    const RakNet::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    void SetConnectionTesterAddress(const RakNet::SystemAddress& address) { m_ConnTesterAddress = address; }
    void SetUseProxy(bool useProxy) { m_UseProxy = useProxy; }
    bool GetUseProxy() const { return m_UseProxy; }
    // The relay proxy: a host name resolved on first use (empty: none) and its port.
    void SetProxyHost(const char* host, uint16_t port);
    void SetProxyPassword(const char* password) { m_ProxyPassword = password != nullptr ? password : ""; }
    const RakNet::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    // The host the peer binds ("" every interface).
    void SetBindHost(const char* host) { m_BindHost = host != nullptr ? host : ""; }
    void SetIncomingPassword(const std::string& password);
    bool IsPasswordProtected() const;
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    float GetSendRate() const { return m_Sendrate; }
    void SetMaxConnections(int32_t count) { m_MaxConnections = count; }
    int32_t GetMaxConnections() const { return m_MaxConnections; }
    bool GetUseNat() const { return m_NatPunchthroughAttached; }
    void SetSendingGroups(uint32_t mask) { m_SendingGroups = mask; }
    void SetLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }
    uint32_t GetLevelPrefix() const { return m_LevelPrefix; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }

    // Peer queries.
    bool IsServer() const { return m_PeerType == kServer; }
    bool IsClient() const { return m_PeerType == kClient; }
    int32_t GetPeerType() const { return m_PeerType; }
    int32_t GetPlayerID() const { return m_PlayerID; }
    uint16_t GetPort() const;
    RakNet::SystemAddress GetInternalAddress() const;
    RakNet::RakNetTime GetTime() const;
    RakNet::RakPeerInterface* GetPeer() const { return m_Peer; }
    int32_t GetTesterStatus() const { return m_ConnStatus; }
    const RakNet::SystemAddress& GetServerAddress() const { return m_ServerAddress; }

    // The player table; addresses compare by IPv4 address and port.
    int32_t GetIndexFromAddress(const RakNet::SystemAddress& address) const;
    NetworkPlayerRecord* FindPlayer(const RakNet::SystemAddress& address);
    RakNet::SystemAddress GetPlayerAddress(int32_t playerIndex) const;
    int32_t GetConnectionCount() const { return static_cast<int32_t>(m_Players.size()); }
    std::vector<NetworkPlayerRecord> GetPlayerTable() const { return m_Players; }
    bool MayReceiveGroup(const RakNet::SystemAddress& address, uint32_t group) const;
    bool MaySendToPlayerGroup(const RakNet::SystemAddress& address, uint32_t group) const;
    const std::vector<bool>& GetInitIndices() const { return m_UsedInitIndices; }
    // Whether state and calls of a group are accepted from, or sent to, a player; false
    // when there is no such player or group.
    bool SetReceivingEnabled(int32_t playerIndex, uint32_t group, bool enabled);
    bool SetSendingEnabled(int32_t playerIndex, uint32_t group, bool enabled);

    // What scripts learn of a player index: index -2 on a server that runs through the
    // relay proxy stands for its proxied identity (the proxy's address, the relay port).
    // Empty text, port 0 and GUID "0" when there is no such player.
    std::string GetPlayerIP(int32_t playerIndex) const;
    uint16_t GetPlayerPort(int32_t playerIndex) const;
    std::string GetPlayerGUID(int32_t playerIndex) const;
    // This peer as others see it, and its own GUID.
    std::string GetExternalIP() const;
    uint16_t GetExternalPort() const;
    std::string GetLocalGUID() const;

    // View ids.
    bool WasViewIdAllocatedByMe(const NetworkViewID& viewID) const;
    int32_t GetOwnerOfViewID(const NetworkViewID& viewID) const;
    NetworkViewIDAllocator& GetViewIDAllocator() { return m_ViewIDAllocator; }
    const NetworkViewIDAllocator& GetViewIDAllocator() const { return m_ViewIDAllocator; }

    // The view lists; a view leaves them with RemoveView.
    void AddSynchronizedView(NetworkViewLink& view);
    void AddUnsynchronizedView(NetworkViewLink& view);
    void AddView(NetworkViewLink& view);
    void RemoveView(NetworkViewLink& view);
    // Leaves the synchronized and unsynchronized lists only.
    void RemoveFromUpdateLists(NetworkViewLink& view);
    NetworkViewLink* ViewIDToNetworkView(const NetworkViewID& viewID) const;

    // Scene ids: one above the highest scene id of the awake views; the candidate when it is
    // a scene id other than 0 that no other listed view holds, else a new one.
    NetworkViewID AllocateSceneViewID() const;
    NetworkViewID ValidSceneViewID(const NetworkViewLink* view, const NetworkViewID& candidate) const;

    void RegisterRPC(const char* name, void (*handler)(RakNet::RPCParameters*));
    // A script call name: registered with every live manager's kit now and with every
    // manager made later.
    static void RegisterScriptRPC(const char* name, void (*handler)(RakNet::RPCParameters*));
    const std::vector<RPCBufferEntry>& GetRPCBuffer() const { return m_RPCBuffer; }
    // Calls beyond this many are run and relayed but not kept for later joiners.
    static constexpr size_t kMaxBufferedRPCs = 4096;
    // At most this many view ids per network instantiation.
    static constexpr int32_t kMaxInstantiateViewIDs = 64;

    // Sends a message to one player, through the relay proxy for a relayed one; the texts
    // are the failure lines and the relay log line (with the destination).
    bool SendMessageToPlayer(const NetworkPlayerRecord& player, const RakNet::BitStream& stream,
                             RakNet::PacketReliability reliability, const char* relayFailure, const char* failure,
                             const char* relayLine, int32_t context);

    // The server's routing of calls (timestamp 0: none).
    void RelayRPC(const char* name, uint8_t mode, const NetworkViewID& viewID, uint32_t group,
                  RakNet::RakNetTime timestamp, const RakNet::SystemAddress& sender, const RakNet::BitStream& bits);
    void SendRPCToOthers(const char* name, const RakNet::BitStream& bits, RakNet::PacketPriority priority,
                         const RakNet::SystemAddress& excluded, const RakNet::RakNetTime* timestamp, uint32_t group);
    void SendRPCToPlayer(const char* name, const RakNet::BitStream& bits, int32_t playerIndex);
    void AddRPCToBuffer(const char* name, int32_t playerIndex, const NetworkViewID& viewID, uint32_t group,
                        const RakNet::BitStream& bits);
    // Server: removes the buffered calls that match (player -1 and the unassigned view id
    // match any); a client asks the server to do so.
    void RemoveRPCs(int32_t playerIndex, const NetworkViewID& viewID, uint32_t groupMask);

    // Network instantiation: the object made from the call's bits (null when none was).
    // refused is set when the sender may not instantiate with these ids.
    Object* NetworkInstantiate(RakNet::BitStream& bits, const RakNet::SystemAddress& sender,
                               RakNet::RakNetTime timestamp, bool& refused);
    // Depth first from transform: each NetworkView takes the next id; remaining ends at 0
    // when the counts matched (-1 when ids ran out).
    void AssignViewIDs(Transform& transform, const NetworkViewID* ids, int32_t& next, int32_t& remaining);
    void SendOnNetworkInstantiate(Transform& transform, const RakNet::SystemAddress& sender,
                                  RakNet::RakNetTime timestamp);
    static void RPCNetworkInstantiate(RakNet::RPCParameters* parameters);
    static void RPCNetworkDestroy(RakNet::RPCParameters* parameters);

    static bool IsLive(const NetworkManager* manager);
    static NetworkManager* FromPeer(RakNet::RakPeerInterface* peer);

    // Prefabs that may be instantiated over the network, and the prefab-to-GUID map
    // rebuilt on load.
    std::map<NetworkAssetGUID, int32_t>& GetAssetToPrefab() { return m_AssetToPrefab; }
    const std::map<int32_t, NetworkAssetGUID>& GetPrefabToAsset() const { return m_PrefabToAsset; }

    // A line through this manager's debug level.
    void NetworkMessage(NetworkLogKind kind, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // The message dispatch of one received packet (the current packet).
    void ProcessPacket(uint8_t messageID);

    static void RPCRequestViewIDBatch(RakNet::RPCParameters* parameters);
    static void RPCReceiveViewIDBatch(RakNet::RPCParameters* parameters);

private:
    void ResetState();
    void HandleConnectionAccepted();
    void HandleClientInit(const RakNet::SystemAddress& relayedAddress);
    void HandleServerInit();
    void HandleLostConnection(uint8_t messageID);
    void HandleClientDisconnect(const RakNet::SystemAddress& address);
    void HandleServerDisconnect(uint8_t messageID);
    void HandleStateUpdate(const RakNet::SystemAddress& sender);
    void HandleRelayedMessage();
    void HandleProxyServerInit();
    void HandleNatMessage(uint8_t messageID);
    void HandlePong();
    void SendStateUpdates();
    int32_t AllocateInitIndex();
    void SendBufferedRPCs(const NetworkPlayerRecord& player);
    bool StartPeer(uint16_t maxConnections, uint16_t port);
    bool ResolveProxyAddress();
    void WriteRelayHeader(RakNet::BitStream& stream, const RakNet::SystemAddress& destination) const;
    void SendToAllNoArgument(int32_t messageIndex);
    void HandleRemoveRPCsRequest();

    bool m_MessageQueueRunning = true;
    float m_Sendrate = 15.0f;
    double m_LastSendTime = -1.0;
    int32_t m_PeerType = kDisconnected;
    int32_t m_PlayerID = -1;
    int32_t m_HighestPlayerID = 0;
    int32_t m_MinimumAllocatableViewIDs = 100;
    RakNet::RakPeerInterface* m_Peer = nullptr;
    RakNet::Packet* m_Packet = nullptr;
    uint32_t m_LevelPrefix = 0;
    RakNet::BitStream m_BitStream;
    RakNet::SystemAddress m_ServerAddress;
    std::string m_ServerPassword;
    RakNet::RakNetGUID m_NATTarget;
    std::vector<RPCBufferEntry> m_RPCBuffer;
    bool m_RPCBufferFullLogged = false;
    std::vector<NetworkViewLink*> m_Sources;
    std::vector<NetworkViewLink*> m_NonSyncSources;
    std::vector<NetworkViewLink*> m_AllSources;
    std::vector<NetworkPlayerRecord> m_Players;
    int32_t m_DebugLevel = 0;
    NetworkViewIDAllocator m_ViewIDAllocator;
    uint32_t m_SendingGroups = 0;
    RakNet::NatPunchthroughClient m_NatPunchthrough;
    bool m_NatPunchthroughAttached = false;
    RakNet::SystemAddress m_FacilitatorAddress;
    bool m_ConnectingAfterPing = false;
    double m_PingConnectTimestamp = 0.0;
    std::vector<RakNet::SystemAddress> m_InternalConnectTargets;
    RakNet::SystemAddress m_OldMasterServerAddress;
    RakNet::SystemAddress m_OldFacilitatorAddress;
    std::vector<bool> m_UsedInitIndices;
    ConnectionTester* m_ConnTester = nullptr;
    int32_t m_ConnStatus = -1;
    RakNet::SystemAddress m_ConnTesterAddress;
    int32_t m_MaxConnections = 0;
    RakNet::SystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    std::string m_ProxyHost;
    uint16_t m_RelayPort = 0;
    std::string m_BindHost;
    std::thread m_PingThread;
    std::atomic<bool> m_PingThreadRunning{false};
    std::deque<PingTime*> m_PingQueue;
    bool m_Constructing = false;
    // GUID -> instance id of the prefab GameObject, and the inverse.
    std::map<NetworkAssetGUID, int32_t> m_AssetToPrefab;
    std::map<int32_t, NetworkAssetGUID> m_PrefabToAsset;
};

NetworkManager* GetNetworkManagerPtr();
NetworkManager& GetNetworkManager();
bool IsNetworkManagerPresent();
