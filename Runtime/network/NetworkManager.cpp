#include "Runtime/network/NetworkManager.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "Platform/raknet/RakPeerInterface.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/network/ConnectionTester.h"
#include "Runtime/network/MasterServerInterface.h"
#include "Runtime/network/NetworkAddress.h"
#include "Runtime/network/NetworkNotifications.h"
#include "Runtime/network/NetworkViewLink.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/serialization/transfer/StoredMap.h"

VORLA_IMPLEMENT_OBJECT_CLASS(NetworkManager)
VORLA_REGISTER_ENGINE_CLASS(NetworkManager, nullptr, nullptr, nullptr);

namespace {

const uint16_t kDefaultFacilitatorPort = 50005;
const uint16_t kDefaultTesterPort = 10737;
const uint16_t kDefaultProxyPort = 10746;

RakNet::SystemAddress AddressZero(uint16_t port)
{
    RakNet::SystemAddress address;
    address.binaryAddress = 0;
    address.port = port;
    return address;
}

// Every live manager, so that a call handler finds the manager of the peer it ran on.
// Main thread only.
std::vector<NetworkManager*>& LiveManagers()
{
    static std::vector<NetworkManager*> s_Managers;
    return s_Managers;
}

// The scripts' call names with their handler, registered with every manager's kit.
std::vector<std::pair<std::string, void (*)(RakNet::RPCParameters*)>>& ScriptRPCNames()
{
    static std::vector<std::pair<std::string, void (*)(RakNet::RPCParameters*)>> s_Names;
    return s_Names;
}

void Unlink(std::vector<NetworkViewLink*>& list, NetworkViewLink& view)
{
    list.erase(std::remove(list.begin(), list.end(), &view), list.end());
}

} // namespace

NetworkManager* GetNetworkManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kNetworkManager);
    return manager != nullptr && IsDerivedFrom(manager, NetworkManager::kClassID)
               ? static_cast<NetworkManager*>(manager)
               : nullptr;
}

NetworkManager& GetNetworkManager()
{
    return *GetNetworkManagerPtr();
}

bool IsNetworkManagerPresent()
{
    return GetNetworkManagerPtr() != nullptr;
}

NetworkManager::NetworkManager(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode)
{
    m_Peer = RakNet::RakNetworkFactory::GetRakPeerInterface();
    LiveManagers().push_back(this);
    m_MessageQueueRunning = true;
    m_PeerType = kDisconnected;
    RegisterRPC("__RPCReceiveViewIDBatch", &NetworkManager::RPCReceiveViewIDBatch);
    RegisterRPC("__RPCRequestViewIDBatch", &NetworkManager::RPCRequestViewIDBatch);
    RegisterRPC("__RPCNetworkInstantiate", &NetworkManager::RPCNetworkInstantiate);
    RegisterRPC("__RPCNetworkDestroy", &NetworkManager::RPCNetworkDestroy);
    for (const auto& entry : ScriptRPCNames())
        RegisterRPC(entry.first.c_str(), entry.second);
    m_Peer->SetOccasionalPing(true);
    m_NatPunchthroughAttached = false;
    m_MinimumAllocatableViewIDs = 100;
    // Only the state reset: a new manager has no master-server registration to end.
    m_Constructing = true;
    Disconnect(0, true);
    m_Constructing = false;
    m_ServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_ServerPassword.clear();
    m_FacilitatorAddress = AddressZero(kDefaultFacilitatorPort);
    m_ConnTesterAddress = AddressZero(kDefaultTesterPort);
    m_ConnStatus = -1;
    m_MaxConnections = 0;
    m_ProxyAddress = AddressZero(kDefaultProxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

NetworkManager::~NetworkManager()
{
    WaitForPingThread();
    while (!m_PingQueue.empty()) {
        PingTime::Release(m_PingQueue.back());
        m_PingQueue.pop_back();
    }
    delete m_ConnTester;
    m_ConnTester = nullptr;
    if (m_Peer != nullptr) {
        if (m_NatPunchthroughAttached)
            m_Peer->DetachPlugin(&m_NatPunchthrough);
        RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
        m_Peer = nullptr;
    }
    for (RPCBufferEntry& entry : m_RPCBuffer)
        delete entry.parameters;
    std::vector<NetworkManager*>& live = LiveManagers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool NetworkManager::IsLive(const NetworkManager* manager)
{
    const std::vector<NetworkManager*>& live = LiveManagers();
    return manager != nullptr && std::find(live.begin(), live.end(), manager) != live.end();
}

void NetworkManager::RegisterScriptRPC(const char* name, void (*handler)(RakNet::RPCParameters*))
{
    // A script method may not take over a built-in call's name.
    if (name == nullptr || handler == nullptr || std::strncmp(name, "__RPC", 5) == 0)
        return;
    std::vector<std::pair<std::string, void (*)(RakNet::RPCParameters*)>>& names = ScriptRPCNames();
    for (const auto& entry : names) {
        if (entry.first == name)
            return;
    }
    names.emplace_back(name, handler);
    for (NetworkManager* manager : LiveManagers())
        manager->RegisterRPC(name, handler);
}

NetworkManager* NetworkManager::FromPeer(RakNet::RakPeerInterface* peer)
{
    for (NetworkManager* manager : LiveManagers()) {
        if (manager->m_Peer == peer)
            return manager;
    }
    return nullptr;
}

void NetworkManager::Reset()
{
    GlobalGameManager::Reset();
    m_DebugLevel = 0;
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
}

// "m_DebugLevel", "m_Sendrate", then "m_AssetToPrefab" as a map of GUID to prefab. Reading
// keeps the first reference of a GUID stored twice.
template <class TransferFunction> void NetworkManager::TransferFields(TransferFunction& transfer)
{
    typedef StoredPair<NetworkAssetGUID, PPtr<GameObject>> Pair;
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    dynamic_array<Pair> items(kMemLabelTempAlloc);
    if constexpr (!TransferFunction::IsReading()) {
        for (const auto& entry : m_AssetToPrefab)
            items.push_back(Pair{entry.first, PPtr<GameObject>(entry.second)});
    }
    StoredMap<Pair> field{items};
    transfer.Transfer(field, "m_AssetToPrefab", 1);
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping()) {
        m_AssetToPrefab.clear();
        for (const Pair& pair : items)
            m_AssetToPrefab.emplace(pair.first, pair.second.GetInstanceID());
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(NetworkManager)

void NetworkManager::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    m_PrefabToAsset.clear();
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset.emplace(entry.second, entry.first);
}

void NetworkManager::CleanupOnMainThread()
{
    delete m_ConnTester;
    m_ConnTester = nullptr;
    if (m_Peer != nullptr) {
        if (m_NatPunchthroughAttached)
            m_Peer->DetachPlugin(&m_NatPunchthrough);
        m_NatPunchthroughAttached = false;
        RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
        m_Peer = nullptr;
    }
    while (!m_PingQueue.empty()) {
        PingTime::Release(m_PingQueue.back());
        m_PingQueue.pop_back();
    }
    m_Sources.clear();
    m_NonSyncSources.clear();
    m_AllSources.clear();
    GlobalGameManager::CleanupOnMainThread();
}

void NetworkManager::NetworkMessage(NetworkLogKind kind, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    NetworkLogAtLevelV(m_DebugLevel, kind, 0, format, args);
    va_end(args);
}

void NetworkManager::RegisterRPC(const char* name, void (*handler)(RakNet::RPCParameters*))
{
    if (m_Peer != nullptr)
        m_Peer->RegisterAsRemoteProcedureCall(name, handler);
}

void NetworkManager::NetworkUpdate()
{
    if (m_Peer == nullptr)
        return;
    m_Packet = nullptr;
    if (m_MessageQueueRunning)
        m_Packet = m_Peer->ReceiveIgnoreRPC();

    if (m_ConnectingAfterPing && GetRealClockSeconds() - m_PingConnectTimestamp >= 6.0) {
        m_ConnectingAfterPing = false;
        m_InternalConnectTargets.clear();
        NetworkMessage(kNetworkError, "Unable to connect internally to NAT target(s), no response.");
        SendNetworkMessageToAll(kOnFailedToConnect, -5);
    }
    if (m_ConnTester != nullptr)
        m_ConnStatus = m_ConnTester->Update();
    if (!m_PingQueue.empty() && !m_PingThreadRunning.load(std::memory_order_acquire)) {
        WaitForPingThread();
        PingTime* request = m_PingQueue.front();
        m_PingQueue.pop_front();
        m_PingThreadRunning.store(true, std::memory_order_release);
        m_PingThread = std::thread([this, request] {
            PingTime::Run(request);
            m_PingThreadRunning.store(false, std::memory_order_release);
        });
    }

    while (m_Packet != nullptr) {
        uint8_t id = m_Packet->length > 0 ? m_Packet->data[0] : 0;
        if (id == RakNet::ID_TIMESTAMP && m_Packet->length >= 10)
            id = m_Packet->data[9];
        // The master server's packets go to its client; only they may carry its messages.
        MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
        if (masterServer != nullptr && m_Packet->systemAddress == masterServer->GetMasterServerAddress())
            masterServer->ProcessPacket(m_Packet);
        else
            ProcessPacket(id);
        m_Peer->DeallocatePacket(m_Packet);
        m_Packet = nullptr;
        if (!m_MessageQueueRunning)
            break;
        m_Packet = m_Peer->ReceiveIgnoreRPC();
    }
    m_Packet = nullptr;
    if (!m_Peer->IsActive())
        return;
    SendStateUpdates();
    RakNet::RakSleep(0);
}

void NetworkManager::SendStateUpdates()
{
    const double now = GetRealClockSeconds();
    // A send rate of 0 makes the interval infinite: nothing is ever sent.
    const double interval = 1.0 / static_cast<double>(m_Sendrate);
    if (!(now > m_LastSendTime + interval) || m_Players.empty())
        return;
    const RakNet::SystemAddress internal = GetInternalAddress();
    // A view's serialize callback may destroy views (see ScriptingInvocation.h): each one of
    // the copy is used only while it is still a source.
    for (NetworkViewLink* view : std::vector<NetworkViewLink*>(m_Sources)) {
        if (std::find(m_Sources.begin(), m_Sources.end(), view) == m_Sources.end())
            continue;
        const uint32_t group = view->GetGroup();
        if (group >= 32 || (m_SendingGroups & (1u << group)) == 0)
            continue;
        if (IsClient()) {
            if (view->GetOwnerAddress() == internal)
                view->SendStateUpdate(m_ServerAddress, false);
        } else if (IsServer()) {
            view->SendStateUpdateToAll();
        }
    }
    m_LastSendTime = now;
}

void NetworkManager::NetworkOnApplicationQuit()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !input->GetQuitting())
        return;
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = 100;
    if (m_NatPunchthroughAttached && m_Peer != nullptr) {
        m_Peer->DetachPlugin(&m_NatPunchthrough);
        m_NatPunchthroughAttached = false;
    }
    m_FacilitatorAddress = AddressZero(kDefaultFacilitatorPort);
    m_ConnTesterAddress = AddressZero(kDefaultTesterPort);
    delete m_ConnTester;
    m_ConnTester = nullptr;
    m_ConnStatus = -1;
    m_MaxConnections = 0;
    WaitForPingThread();
    m_ProxyAddress = AddressZero(kDefaultProxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

void NetworkManager::QueuePing(PingTime* request)
{
    if (request == nullptr)
        return;
    request->Retain();
    m_PingQueue.push_back(request);
}

void NetworkManager::WaitForPingThread()
{
    if (m_PingThread.joinable())
        m_PingThread.join();
}

void NetworkManager::Disconnect(int32_t timeoutMS, bool resetParameters)
{
    MasterServerInterface* masterServer = m_Constructing ? nullptr : GetMasterServerInterfacePtr();
    if (masterServer != nullptr) {
        masterServer->UnregisterHost();
        masterServer->ShutdownQueryPeer();
    }
    if (m_Peer != nullptr)
        m_Peer->Shutdown(static_cast<uint32_t>(std::max(timeoutMS, 0)), 0, RakNet::LOW_PRIORITY);
    if (m_PeerType == kServer || m_PeerType == kClient)
        SendNetworkMessageToAll(kOnDisconnectedFromServer, RakNet::ID_DISCONNECTION_NOTIFICATION);
    if (resetParameters && m_Peer != nullptr) {
        m_Peer->DisableSecurity();
        SetIncomingPassword("");
    }
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendingGroups = 0;
    m_LevelPrefix = 0;
    for (RPCBufferEntry& entry : m_RPCBuffer)
        delete entry.parameters;
    m_RPCBuffer.clear();
    m_RPCBufferFullLogged = false;
    m_ServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_ServerPassword.clear();
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    m_LastSendTime = -1.0;
    m_ConnectingAfterPing = false;
    m_InternalConnectTargets.clear();
    m_UsedInitIndices.clear();
    for (NetworkViewLink* view : m_AllSources)
        view->ResetForDisconnect();
}

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    if (m_Peer != nullptr)
        m_Peer->SetIncomingPassword(password.empty() ? nullptr : password.data(),
                                    static_cast<int32_t>(password.size()));
}

bool NetworkManager::IsPasswordProtected() const
{
    if (m_Peer == nullptr)
        return false;
    char password[256];
    int32_t length = sizeof(password);
    m_Peer->GetIncomingPassword(password, &length);
    return length > 0;
}

uint16_t NetworkManager::GetPort() const
{
    return m_Peer != nullptr && m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

RakNet::SystemAddress NetworkManager::GetInternalAddress() const
{
    return m_Peer != nullptr ? m_Peer->GetInternalID() : RakNet::UNASSIGNED_SYSTEM_ADDRESS;
}

RakNet::RakNetTime NetworkManager::GetTime() const
{
    return RakNet::GetTime();
}

int32_t NetworkManager::GetIndexFromAddress(const RakNet::SystemAddress& address) const
{
    for (const NetworkPlayerRecord& player : m_Players) {
        if (player.address == address)
            return player.playerIndex;
    }
    return -1;
}

NetworkPlayerRecord* NetworkManager::FindPlayer(const RakNet::SystemAddress& address)
{
    for (NetworkPlayerRecord& player : m_Players) {
        if (player.address == address)
            return &player;
    }
    return nullptr;
}

namespace {

const NetworkPlayerRecord* PlayerWithIndex(const std::vector<NetworkPlayerRecord>& players, int32_t playerIndex)
{
    for (const NetworkPlayerRecord& player : players) {
        if (player.playerIndex == playerIndex)
            return &player;
    }
    return nullptr;
}

} // namespace

RakNet::SystemAddress NetworkManager::GetPlayerAddress(int32_t playerIndex) const
{
    const NetworkPlayerRecord* player = PlayerWithIndex(m_Players, playerIndex);
    return player != nullptr ? player->address : RakNet::UNASSIGNED_SYSTEM_ADDRESS;
}

std::string NetworkManager::GetPlayerIP(int32_t playerIndex) const
{
    if (playerIndex == -2 && IsServer() && m_UseProxy)
        return m_ProxyAddress.ToString(false);
    const NetworkPlayerRecord* player = PlayerWithIndex(m_Players, playerIndex);
    return player != nullptr ? player->address.ToString(false) : std::string();
}

uint16_t NetworkManager::GetPlayerPort(int32_t playerIndex) const
{
    if (playerIndex == -2 && IsServer() && m_UseProxy)
        return m_RelayPort;
    const NetworkPlayerRecord* player = PlayerWithIndex(m_Players, playerIndex);
    return player != nullptr ? player->address.port : 0;
}

std::string NetworkManager::GetPlayerGUID(int32_t playerIndex) const
{
    if (playerIndex == -2 && IsServer() && m_UseProxy)
        return m_Peer->GetGuidFromSystemAddress(m_ProxyAddress).ToString();
    const NetworkPlayerRecord* player = PlayerWithIndex(m_Players, playerIndex);
    return player != nullptr ? player->guid : std::string("0");
}

std::string NetworkManager::GetExternalIP() const
{
    return m_Peer->GetExternalID(RakNet::UNASSIGNED_SYSTEM_ADDRESS).ToString(false);
}

uint16_t NetworkManager::GetExternalPort() const
{
    return m_Peer->GetExternalID(RakNet::UNASSIGNED_SYSTEM_ADDRESS).port;
}

std::string NetworkManager::GetLocalGUID() const
{
    return m_Peer->GetGuidFromSystemAddress(RakNet::UNASSIGNED_SYSTEM_ADDRESS).ToString();
}

bool NetworkManager::MayReceiveGroup(const RakNet::SystemAddress& address, uint32_t group) const
{
    for (const NetworkPlayerRecord& player : m_Players) {
        if (player.address == address)
            return group < 32 && (player.receivingGroups & (1u << group)) != 0;
    }
    return false;
}

bool NetworkManager::MaySendToPlayerGroup(const RakNet::SystemAddress& address, uint32_t group) const
{
    for (const NetworkPlayerRecord& player : m_Players) {
        if (player.address == address)
            return !player.isDisconnected && group < 32 && (player.sendingGroups & (1u << group)) != 0;
    }
    NetworkLogAtLevel(m_DebugLevel, kNetworkInfo, 0,
                      "NetworkPlayer instance not found for address %s, probably not connected",
                      address.ToString().c_str());
    return false;
}

namespace {

bool SetGroupBit(std::vector<NetworkPlayerRecord>& players, int32_t playerIndex, uint32_t group, bool enabled,
                 uint32_t NetworkPlayerRecord::*mask)
{
    if (group >= 32)
        return false;
    for (NetworkPlayerRecord& player : players) {
        if (player.playerIndex == playerIndex) {
            player.*mask = enabled ? (player.*mask | (1u << group)) : (player.*mask & ~(1u << group));
            return true;
        }
    }
    return false;
}

} // namespace

bool NetworkManager::SetReceivingEnabled(int32_t playerIndex, uint32_t group, bool enabled)
{
    return SetGroupBit(m_Players, playerIndex, group, enabled, &NetworkPlayerRecord::receivingGroups);
}

bool NetworkManager::SetSendingEnabled(int32_t playerIndex, uint32_t group, bool enabled)
{
    return SetGroupBit(m_Players, playerIndex, group, enabled, &NetworkPlayerRecord::sendingGroups);
}

bool NetworkManager::WasViewIdAllocatedByMe(const NetworkViewID& viewID) const
{
    // A peer without a player id (not connected) owns no id, not even the unknown ones.
    return m_PlayerID != -1 && m_ViewIDAllocator.FindOwner(viewID) == m_PlayerID;
}

int32_t NetworkManager::GetOwnerOfViewID(const NetworkViewID& viewID) const
{
    return m_ViewIDAllocator.FindOwner(viewID);
}

void NetworkManager::AddSynchronizedView(NetworkViewLink& view)
{
    Unlink(m_Sources, view);
    Unlink(m_NonSyncSources, view);
    m_Sources.push_back(&view);
}

void NetworkManager::AddUnsynchronizedView(NetworkViewLink& view)
{
    Unlink(m_Sources, view);
    Unlink(m_NonSyncSources, view);
    m_NonSyncSources.push_back(&view);
}

void NetworkManager::AddView(NetworkViewLink& view)
{
    Unlink(m_AllSources, view);
    m_AllSources.push_back(&view);
}

void NetworkManager::RemoveFromUpdateLists(NetworkViewLink& view)
{
    Unlink(m_Sources, view);
    Unlink(m_NonSyncSources, view);
}

NetworkViewID NetworkManager::AllocateSceneViewID() const
{
    uint32_t highest = 0;
    for (const NetworkViewLink* view : m_AllSources) {
        const NetworkViewID id = view->GetViewID();
        if (id.type == 1)
            highest = std::max(highest, id.id);
    }
    NetworkViewID result;
    result.SetSceneID(highest + 1);
    return result;
}

NetworkViewID NetworkManager::ValidSceneViewID(const NetworkViewLink* view, const NetworkViewID& candidate) const
{
    bool valid = candidate.type == 1 && candidate.id != 0;
    for (const std::vector<NetworkViewLink*>* list : {&m_Sources, &m_NonSyncSources}) {
        for (const NetworkViewLink* other : *list) {
            if (valid && other != view && other->GetViewID() == candidate)
                valid = false;
        }
    }
    if (valid)
        return candidate;
    LogFormat("Fixing invalid scene view ID %s", candidate.ToString().c_str());
    return AllocateSceneViewID();
}

void NetworkManager::RemoveView(NetworkViewLink& view)
{
    Unlink(m_Sources, view);
    Unlink(m_NonSyncSources, view);
    Unlink(m_AllSources, view);
}

NetworkViewLink* NetworkManager::ViewIDToNetworkView(const NetworkViewID& viewID) const
{
    for (const std::vector<NetworkViewLink*>* list : {&m_Sources, &m_NonSyncSources}) {
        for (NetworkViewLink* view : *list) {
            if (view->GetViewID() == viewID)
                return view;
        }
    }
    ErrorFormat("View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str());
    return nullptr;
}

int32_t NetworkManager::AllocateInitIndex()
{
    for (size_t i = 0; i < m_UsedInitIndices.size(); ++i) {
        if (!m_UsedInitIndices[i]) {
            m_UsedInitIndices[i] = true;
            const int32_t index = static_cast<int32_t>(i);
            for (NetworkViewLink* view : m_AllSources) {
                view->SetInitialStateSent(index, false);
                view->SetScope(index, true);
            }
            return index;
        }
    }
    const int32_t index = static_cast<int32_t>(m_UsedInitIndices.size());
    m_UsedInitIndices.push_back(true);
    for (NetworkViewLink* view : m_AllSources)
        view->SetScope(index, true);
    return index;
}

void NetworkManager::SendBufferedRPCs(const NetworkPlayerRecord& player)
{
    const RakNet::RakNetTime now = GetTime();
    for (const RPCBufferEntry& entry : m_RPCBuffer) {
        if (entry.parameters == nullptr || entry.group >= 32 || (player.sendingGroups & (1u << entry.group)) == 0)
            continue;
        const char* bits = reinterpret_cast<const char*>(entry.parameters->GetData());
        const uint32_t bitLength = entry.parameters->GetNumberOfBitsUsed();
        if (player.relayed) {
            if (!m_Peer->RPC(entry.name.c_str(), bits, bitLength, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                             m_ProxyAddress, false, &now, ID_RELAY_TO_CLIENT, player.address))
                ErrorString("Couldn't send buffered RPCs to proxied client");
        } else if (!m_Peer->RPC(entry.name.c_str(), bits, bitLength, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                                player.address, false, &now)) {
            ErrorString("Couldn't send buffered RPCs to client");
        }
    }
}

void NetworkManager::RPCRequestViewIDBatch(RakNet::RPCParameters* parameters)
{
    NetworkManager* manager = FromPeer(parameters->recipient);
    if (manager == nullptr)
        return;
    const NetworkPlayerRecord* record = manager->FindPlayer(parameters->sender);
    const int32_t player = record != nullptr ? record->playerIndex : -1;
    if (player == -1) {
        manager->NetworkMessage(kNetworkError, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    const uint32_t batch = manager->m_ViewIDAllocator.AllocateBatch(player);
    RakNet::BitStream bits;
    bits.Write(batch);
    // A relayed player is answered through the proxy.
    const char* data = reinterpret_cast<const char*>(bits.GetData());
    const bool sent =
        record->relayed
            ? manager->m_Peer->RPC("__RPCReceiveViewIDBatch", data, bits.GetNumberOfBitsUsed(), RakNet::HIGH_PRIORITY,
                                   RakNet::RELIABLE_ORDERED, 0, manager->m_ProxyAddress, false, nullptr,
                                   ID_RELAY_TO_CLIENT, parameters->sender)
            : manager->m_Peer->RPC("__RPCReceiveViewIDBatch", data, bits.GetNumberOfBitsUsed(), RakNet::HIGH_PRIORITY,
                                   RakNet::RELIABLE_ORDERED, 0, parameters->sender, false, nullptr);
    if (sent)
        manager->NetworkMessage(kNetworkLog, "Sent batch %d of size %d to %d\n", static_cast<int>(batch),
                                static_cast<int>(manager->m_ViewIDAllocator.GetBatchSize()), player);
    else
        manager->NetworkMessage(kNetworkError, "Failed to send RPC batch to client!");
}

void NetworkManager::RPCReceiveViewIDBatch(RakNet::RPCParameters* parameters)
{
    NetworkManager* manager = FromPeer(parameters->recipient);
    if (manager == nullptr)
        return;
    RakNet::BitStream bits;
    if (parameters->input != nullptr)
        bits.WriteBits(parameters->input, parameters->numberOfBitsOfData, false);
    uint32_t batch = 0;
    if (bits.Read(batch) && parameters->sender == manager->m_ServerAddress) {
        manager->m_ViewIDAllocator.FeedAvailableBatch(batch);
        manager->m_ViewIDAllocator.RequestAnswered();
    } else {
        manager->NetworkMessage(kNetworkError, "Failed receiving RPC batch index");
    }
}

bool NetworkManager::RequestViewIDBatch()
{
    if (!IsClient())
        return false;
    if (!m_Peer->RPC("__RPCRequestViewIDBatch", nullptr, 0, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                     m_ServerAddress, false, nullptr))
        return false;
    m_ViewIDAllocator.AddRequestInFlight();
    return true;
}
