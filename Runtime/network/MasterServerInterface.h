// MasterServerInterface: the master-server client of the legacy multiplayer layer (class
// 155, manager context slot 14). A game server registers itself as a row of a lightweight
// database table named after its game type, over the network manager's own peer (so the
// master server sees its public address), and keeps the row up to date; clients list the
// hosts of a game type through a second peer of this client. Results reach scripts as
// engine messages sent to every active GameObject.
//
// The master-server host name is a setting, empty by default: nothing is contacted until
// it is set. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/raknet/LightweightDatabaseClient.h"
#include "Platform/raknet/RakNetTypes.h"
#include "Runtime/objects/managers/GameManager.h"

namespace RakNet {
class RakPeerInterface;
}

// One host of a received host list.
struct HostData
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> IP;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid; // the text of reply column 12
};

using MasterServerHostCell = RakNet::DatabaseCellUpdate;

class MasterServerInterface : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(MasterServerInterface, GlobalGameManager, 155)

public:
    static constexpr uint16_t kDefaultPort = 23466;
    static constexpr int kHostCellCount = 8;

    MasterServerInterface(MemoryLabel label, CreationMode mode);
    ~MasterServerInterface() override;

    void CleanupOnMainThread() override;
    void UpdateNetworking() override { NetworkUpdate(); }
    void ShutdownNetworking() override { NetworkOnApplicationQuit(); }

    void NetworkUpdate();
    void NetworkOnApplicationQuit();

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void QueryHostList(const std::string& gameType);
    void RequeryHostList() { QueryHostList(m_GameType); }
    void SendHostUpdate();
    void UnregisterHost();
    void ShutdownQueryPeer();
    // A packet of the query peer, or of the manager's peer sent by the master server.
    void ProcessPacket(RakNet::Packet* packet);

    // Settings: the master server's host name ("" none) and port; setting them forgets
    // the resolved address.
    void SetMasterServerHost(const char* host, uint16_t port = kDefaultPort);
    const std::string& GetMasterServerHost() const { return m_HostName; }
    const RakNet::SystemAddress& GetMasterServerAddress() const { return m_MasterServerID; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    int32_t GetUpdateRate() const { return m_UpdateRate; }
    void SetDedicatedServer(bool dedicated) { m_IsDedicatedServer = dedicated; }
    bool GetDedicatedServer() const { return m_IsDedicatedServer; }

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }
    int32_t GetRowIdentifier() const { return m_RowID; }
    bool IsRegistered() const { return m_Registered; }
    const std::vector<MasterServerHostCell>& GetHostCells() const { return m_HostDatabaseEntries; }
    RakNet::RakPeerInterface* GetQueryPeer() const { return m_Peer; }

private:
    bool ResolveAddress();
    bool CheckConnection();
    void ConnectToMasterServer();
    void ConnectQueryPeer();
    bool UpdateHostRow();
    void SendRowUpdate(bool withRowID);
    void ProcessHostList(RakNet::Packet* packet);
    void ProcessMasterServerMoved(RakNet::Packet* packet);
    void ProcessMasterServerMessage(RakNet::Packet* packet);

    RakNet::RakPeerInterface* m_Peer = nullptr;
    RakNet::LightweightDatabaseClient m_DatabaseClient;
    RakNet::LightweightDatabaseClient* m_RegistrationClient = nullptr;
    bool m_PendingRegister = false;
    bool m_PendingQuery = false;
    bool m_PendingHostUpdate = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int32_t m_RowID = -1;
    bool m_Registered = false;
    double m_LastHostUpdateTime = 0.0;
    RakNet::SystemAddress m_MasterServerID;
    std::vector<uint8_t> m_RequestTag = {2, 0, 0};
    int32_t m_UpdateRate = 10;
    std::vector<MasterServerHostCell> m_HostDatabaseEntries;
    bool m_IsDedicatedServer = false;
    double m_LastQueryTime = 0.0;
    std::string m_HostName;
};

MasterServerInterface* GetMasterServerInterfacePtr();
MasterServerInterface& GetMasterServerInterface();
