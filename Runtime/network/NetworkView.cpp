#include "Runtime/network/NetworkView.h"

#include <algorithm>

#include "Platform/raknet/RakPeerInterface.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PhysicsInterface.h"
#include "Runtime/network/BitStream.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkScriptBridge.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ScriptAssetCache.h"

VORLA_IMPLEMENT_OBJECT_CLASS(NetworkView)
VORLA_REGISTER_ENGINE_CLASS(NetworkView, &NetworkView::InitializeClass, nullptr, nullptr);

namespace {

const int32_t kRigidbodyClassID = 54;
const int32_t kAnimationClassID = 111;
const int32_t kObservedScriptClassID = 114;

INetworkScriptBridge* gScriptBridge = nullptr;

} // namespace

INetworkScriptBridge* GetNetworkScriptBridge()
{
    return gScriptBridge;
}

void SetNetworkScriptBridge(INetworkScriptBridge* bridge)
{
    gScriptBridge = bridge;
}

NetworkView::NetworkView(MemoryLabel label, CreationMode mode) : Behaviour(label, mode)
{
    // A new view starts enabled; without a GameObject this joins no list.
    SetEnabled(true);
}

NetworkView::~NetworkView()
{
    if (NetworkManager* manager = GetManager())
        manager->RemoveView(*this);
    m_Manager = nullptr;
}

NetworkManager* NetworkView::GetManager() const
{
    return NetworkManager::IsLive(m_Manager) ? m_Manager : nullptr;
}

void NetworkView::InitializeClass()
{
    SetRPCMethodRegistrationCallback(&NetworkView::RegisterRPCName);
}

void NetworkView::RegisterRPCName(const char* name)
{
    NetworkManager::RegisterScriptRPC(name, &NetworkView::RPCCall);
}

// "m_StateSynchronization", "m_Observed", then "m_ViewID" (meta flag 16) after the
// Behaviour part.
template <class TransferFunction> void NetworkView::TransferFields(TransferFunction& transfer)
{
    Behaviour::TransferFields(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", 16);
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(NetworkView)

void NetworkView::Reset()
{
    Behaviour::Reset();
    if (m_Observed.Get() == nullptr) {
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransform() : nullptr;
        m_Observed = PPtr<Component>(transform != nullptr ? transform->GetInstanceID() : 0);
    }
}

void NetworkView::AwakeAfterLoad(int mode)
{
    m_Manager = GetNetworkManagerPtr();
    Behaviour::AwakeAfterLoad(mode);
    if (NetworkManager* manager = GetManager()) {
        manager->AddView(*this);
        if (GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActive())
            SetupSceneViewID();
        if ((mode & 1) != 0 && m_ViewID.type == 1)
            m_ViewID.SetLevelPrefix(manager->GetLevelPrefix());
    }
}

void NetworkView::JoinUpdateManager()
{
    if (m_Manager == nullptr)
        m_Manager = GetNetworkManagerPtr();
    NetworkManager* manager = GetManager();
    if (manager == nullptr)
        return;
    if (m_StateSynchronization != 0)
        manager->AddSynchronizedView(*this);
    else
        manager->AddUnsynchronizedView(*this);
}

void NetworkView::LeaveUpdateManager()
{
    if (NetworkManager* manager = GetManager())
        manager->RemoveFromUpdateLists(*this);
}

void NetworkView::CleanupOnMainThread()
{
    if (NetworkManager* manager = GetManager())
        manager->RemoveView(*this);
    m_Manager = nullptr;
    Behaviour::CleanupOnMainThread();
}

void NetworkView::SetStateSynchronization(int32_t mode)
{
    m_StateSynchronization = mode;
    if (IsAddedToManager())
        JoinUpdateManager();
}

void NetworkView::SetObserved(Component* observed)
{
    m_Observed = PPtr<Component>(observed != nullptr ? observed->GetInstanceID() : 0);
}

void NetworkView::SetupSceneViewID()
{
    NetworkManager* manager = GetManager();
    if (manager == nullptr || IsPlayerRunning())
        return;
    if (m_ViewID == NetworkViewID::GetUnassigned()) {
        manager->NetworkMessage(kNetworkInfo, "Allocating scene view ID to new object");
        m_ViewID = manager->AllocateSceneViewID();
    } else {
        m_ViewID = manager->ValidSceneViewID(this, m_ViewID);
    }
}

void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    // A view given its id before it woke (a network-instantiated copy) takes the current
    // manager already, for the owner and the scope bits.
    if (m_Manager == nullptr)
        m_Manager = GetNetworkManagerPtr();
    NetworkManager* manager = GetManager();
    if (manager == nullptr) {
        m_ViewID = viewID;
        return;
    }
    NetworkLogAtLevel(manager->GetDebugLevel(), kNetworkLog, GetInstanceID(),
                      "Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
                      viewID.ToString().c_str());
    if (manager->WasViewIdAllocatedByMe(viewID))
        m_OwnerAddress = manager->GetInternalAddress();
    else if (manager->IsServer())
        m_OwnerAddress = manager->GetPlayerAddress(manager->GetOwnerOfViewID(viewID));
    else
        m_OwnerAddress = RakNet::SystemAddress{0, 0};
    m_Scope.resize(manager->GetInitIndices().size(), true);
    if (m_Scope.empty())
        std::vector<bool>().swap(m_Scope);
    m_ViewID = viewID;
}

void NetworkView::SetScope(int32_t index, bool inScope)
{
    if (index < 0)
        return;
    const int32_t level = GetManager() != nullptr ? GetManager()->GetDebugLevel() : 0;
    const char* state = inScope ? "in" : "out of";
    if (static_cast<size_t>(index) < m_Scope.size()) {
        m_Scope[index] = inScope;
        NetworkLogAtLevel(level, kNetworkInfo, GetInstanceID(), "Scope index %d is now %s scope for %s", index, state,
                          m_ViewID.ToString().c_str());
        return;
    }
    m_Scope.resize(static_cast<size_t>(index) + 1, false);
    m_Scope[index] = inScope;
    NetworkLogAtLevel(level, kNetworkInfo, GetInstanceID(), "New scope index %d is now %s scope for %s", index, state,
                      m_ViewID.ToString().c_str());
}

bool NetworkView::IsInScope(int32_t index)
{
    if (index < 0)
        return false;
    if (static_cast<size_t>(index) < m_Scope.size())
        return m_Scope[index];
    SetScope(index, true);
    return true;
}

void NetworkView::SetInitialStateSent(int32_t index, bool sent)
{
    if (index < 0)
        return;
    if (static_cast<size_t>(index) < m_InitialStateSent.size()) {
        m_InitialStateSent[index] = sent;
        const int32_t level = GetManager() != nullptr ? GetManager()->GetDebugLevel() : 0;
        NetworkLogAtLevel(level, kNetworkInfo, GetInstanceID(), "Initial state being sent to index %d", index);
        return;
    }
    if (!sent)
        return;
    m_InitialStateSent.resize(static_cast<size_t>(index) + 1, false);
    m_InitialStateSent[index] = true;
}

void NetworkView::ClearInitialState()
{
    std::vector<bool>().swap(m_InitialStateSent);
    m_OwnerAddress = RakNet::SystemAddress{0, 0};
}

void NetworkView::SendStateUpdateToAll()
{
    SendStateUpdate(m_OwnerAddress, true);
}

void NetworkView::SendStateUpdate(const RakNet::SystemAddress& target, bool broadcast)
{
    NetworkManager* manager = GetManager();
    if (manager == nullptr)
        return;
    const int32_t selfID = GetInstanceID();
    std::vector<NetworkPlayerRecord> updates;
    std::vector<NetworkPlayerRecord> initials;
    for (const NetworkPlayerRecord& player : manager->GetPlayerTable()) {
        const bool groupSends = m_Group < 32 && (player.sendingGroups & (1u << m_Group)) != 0;
        const bool addressed = broadcast ? player.address != target : player.address == target;
        if (!((groupSends && addressed) || manager->IsClient()) || !IsInScope(player.initIndex))
            continue;
        const bool hasInitial =
            static_cast<size_t>(player.initIndex) < m_InitialStateSent.size() && m_InitialStateSent[player.initIndex];
        if (hasInitial) {
            updates.push_back(player);
        } else {
            initials.push_back(player);
            SetInitialStateSent(player.initIndex, true);
        }
    }
    const char* broadcastText = broadcast ? "on" : "off";
    const int32_t level = manager->GetDebugLevel();
    if (!updates.empty()) {
        RakNet::BitStream stream;
        dynamic_array<uint8_t> state;
        const bool delta = m_StateSynchronization == 1;
        const bool written = Serialize(stream, delta ? &state : nullptr, delta ? m_LastSentState.data() : nullptr,
                                       delta ? static_cast<int32_t>(m_LastSentState.size()) : 0, ID_STATE_UPDATE);
        // The observed script may have destroyed this view (see ScriptingInvocation.h).
        if (Object::IDToPointer(selfID) != this)
            return;
        if (written) {
            const RakNet::PacketReliability reliability =
                delta ? RakNet::RELIABLE_ORDERED : RakNet::UNRELIABLE_SEQUENCED;
            for (const NetworkPlayerRecord& player : updates)
                manager->SendMessageToPlayer(
                    player, stream, reliability, "Failed to send relayed state update", "Failed to send state update",
                    "Sending state update relay message through proxy, destination is %s", GetInstanceID());
            NetworkLogAtLevel(level, kNetworkLog, GetInstanceID(),
                              "Sending generic state update, broadcast %s, view ID '%s'\n", broadcastText,
                              m_ViewID.ToString().c_str());
            if (delta)
                m_LastSentState = state;
        }
    }
    if (!initials.empty()) {
        RakNet::BitStream stream;
        dynamic_array<uint8_t> state;
        const bool delta = m_StateSynchronization == 1;
        Serialize(stream, delta ? &state : nullptr, nullptr, 0, ID_STATE_INITIAL);
        if (Object::IDToPointer(selfID) != this)
            return;
        for (const NetworkPlayerRecord& player : initials)
            manager->SendMessageToPlayer(player, stream, RakNet::RELIABLE_ORDERED,
                                         "Failed to send relayed initial update", "Failed to send initial update",
                                         "Sending initial state relay message through proxy, destination is %s",
                                         GetInstanceID());
        NetworkLogAtLevel(level, kNetworkLog, GetInstanceID(),
                          "Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcastText,
                          m_ViewID.ToString().c_str());
        if (delta)
            m_LastSentState = state;
    }
}

bool NetworkView::Serialize(RakNet::BitStream& stream, dynamic_array<uint8_t>* currentState, const uint8_t* deltaBase,
                            int32_t deltaSize, uint8_t messageID)
{
    NetworkManager* manager = GetManager();
    stream.Reset();
    if (manager != nullptr && manager->IsClient() && manager->GetUseProxy())
        stream.Write(static_cast<uint8_t>(ID_RELAY_TO_SERVER));
    stream.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
    stream.Write(manager != nullptr ? manager->GetTime() : RakNet::GetTime());
    stream.Write(messageID);
    m_ViewID.Write(stream);
    if (m_Observed.Get() == nullptr)
        return false;
    BitStream serializer(&stream, currentState, deltaBase, deltaSize, false);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    return SerializeState(serializer, info);
}

// The observed kind's values in either direction; false when nothing was written or the
// kind cannot be synchronized.
bool NetworkView::SerializeState(BitStream& serializer, const NetworkMessageInfo& info)
{
    Component* observed = m_Observed.Get();
    if (observed == nullptr)
        return false;
    if (IsDerivedFrom(observed, kRigidbodyClassID)) {
        IPhysics* physics = GetPhysicsInterface();
        if (physics == nullptr)
            return false;
        // Rigidbody is the physics module's; its Object part leads, as for every engine class.
        Rigidbody& body = *reinterpret_cast<Rigidbody*>(observed);
        RigidbodyState state;
        physics->GetRigidbodyState(body, state);
        serializer.Serializev(state.position, 1e-5f);
        serializer.Serializeq(state.rotation, 1e-4f);
        serializer.Serializev(state.velocity, 1e-5f);
        serializer.Serializev(state.angularVelocity, 1e-5f);
        if (serializer.IsReading() && serializer.IsOk())
            physics->SetRigidbodyState(body, state);
        return serializer.HasChanged();
    }
    if (IsDerivedFrom(observed, Transform::kClassID)) {
        Transform& transform = *static_cast<Transform*>(observed);
        Vector3f position = transform.GetLocalPosition();
        Quaternionf rotation = transform.GetLocalRotation();
        Vector3f scale = transform.GetLocalScale();
        serializer.Serializev(position, 1e-5f);
        serializer.Serializeq(rotation, 1e-4f);
        serializer.Serializev(scale, 1e-5f);
        if (serializer.IsReading() && serializer.IsOk())
            transform.SetLocalTRS(position, rotation, scale);
        return serializer.HasChanged();
    }
    if (IsDerivedFrom(observed, kAnimationClassID)) {
        // Without a legacy animation module an observed animation carries no state.
        if (GetLegacyAnimationInterface() == nullptr)
            return false;
        return false;
    }
    if (IsDerivedFrom(observed, kObservedScriptClassID)) {
        INetworkScriptBridge* bridge = GetNetworkScriptBridge();
        GameObject* owner = observed->GetGameObjectPtr();
        if (bridge == nullptr || owner == nullptr || !owner->IsActive() || !bridge->HasScriptInstance(*observed))
            return false;
        return bridge->SerializeScript(*observed, serializer, info) && serializer.HasChanged();
    }
    if (serializer.IsWriting()) {
        const int32_t level = GetManager() != nullptr ? GetManager()->GetDebugLevel() : 0;
        NetworkLogAtLevel(
            level, kNetworkError, GetInstanceID(),
            "Network View synchronization of  %s is not supported. Pack the state manually from a script.",
            observed->GetClassName());
    } else {
        ErrorStringObject("Network View synchronization error. Received packet but the observed class is not supported "
                          "as a synchronization type",
                          GetInstanceID());
    }
    return false;
}

void NetworkView::OnStateUpdate(RakNet::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID)
{
    NetworkManager* manager = GetManager();
    const int32_t level = manager != nullptr ? manager->GetDebugLevel() : 0;
    if (messageID == ID_STATE_INITIAL) {
        m_InitialStateReceived = true;
        m_LastReceivedState.clear();
    } else if (m_StateSynchronization == 1 && !m_InitialStateReceived) {
        NetworkLogAtLevel(level, kNetworkError, GetInstanceID(),
                          "Received state update for view ID %s but no initial state has ever been sent. Ignoring "
                          "message.\n",
                          m_ViewID.ToString().c_str());
        return;
    }
    const bool delta = m_StateSynchronization == 1;
    dynamic_array<uint8_t> state;
    if (m_Observed.Get() == nullptr) {
        ReportLogMessage("Receiving state for an object whose network view exists but the observed object no longer "
                         "exists",
                         0, "", __LINE__, kLogModeLog, GetInstanceID(), 0, 0);
    } else {
        BitStream serializer(&stream, delta ? &state : nullptr, delta ? m_LastReceivedState.data() : nullptr,
                             delta ? static_cast<int32_t>(m_LastReceivedState.size()) : 0, true);
        // The observed script may destroy this view (see ScriptingInvocation.h).
        const int32_t selfID = GetInstanceID();
        SerializeState(serializer, info);
        if (Object::IDToPointer(selfID) != this)
            return;
        if (!serializer.IsOk())
            NetworkLogAtLevel(level, kNetworkError, GetInstanceID(), "Truncated state update for view ID %s\n",
                              m_ViewID.ToString().c_str());
    }
    NetworkLogAtLevel(level, kNetworkLog, GetInstanceID(), "Received state update for view ID %s\n",
                      m_ViewID.ToString().c_str());
    m_LastReceivedState = state;
}
