// NetworkView (class 148): the component that makes a GameObject networked. It carries the
// view id, names the component whose state it keeps in step on every peer, and is the
// target of remote calls. Its owner sends the observed state at the manager's send rate:
// the full state to each player that lacks it, then updates (reliable differences from
// the last sent state, or unreliable full states). Per player it keeps whether the initial
// state went out and whether the player is in scope. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/raknet/BitStream.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/network/NetworkViewLink.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/references/PPtr.h"

class BitStream;
class NetworkManager;

class NetworkView : public Behaviour, public NetworkViewLink
{
    VORLA_OBJECT_CLASS(NetworkView, Behaviour, 148)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    NetworkView(MemoryLabel label, CreationMode mode);
    ~NetworkView() override;

    void AwakeAfterLoad(int mode) override;
    void CleanupOnMainThread() override;
    void Reset() override;
    void Update() override {}

    static void InitializeClass();
    // The scripts' RPC method names reach every live manager's kit through this.
    static void RegisterRPCName(const char* name);
    // The kit's handler of every script call on a view.
    static void RPCCall(RakNet::RPCParameters* parameters);

    // NetworkViewLink.
    NetworkViewID GetViewID() const override { return m_ViewID; }
    uint32_t GetGroup() const override { return m_Group; }
    RakNet::SystemAddress GetOwnerAddress() const override { return m_OwnerAddress; }
    int32_t GetContextInstanceID() const override { return GetInstanceID(); }
    void SetInitialStateSent(int32_t index, bool sent) override;
    void SetScope(int32_t index, bool inScope) override;
    void ResetForDisconnect() override { ClearInitialState(); }
    void OnStateUpdate(RakNet::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID) override;
    void SendStateUpdate(const RakNet::SystemAddress& target, bool broadcast) override;
    void SendStateUpdateToAll() override;

    void SetViewID(const NetworkViewID& viewID);
    void SetupSceneViewID();
    bool IsInScope(int32_t index);
    void ClearInitialState();
    void SetGroup(uint32_t group) { m_Group = group; }
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    // Moves the view between the synchronized and unsynchronized lists when it is added.
    void SetStateSynchronization(int32_t mode);
    Component* GetObserved() const { return m_Observed.Get(); }
    void SetObserved(Component* observed);
    const std::vector<bool>& GetScopeBits() const { return m_Scope; }
    const std::vector<bool>& GetInitialStateBits() const { return m_InitialStateSent; }
    // The manager the view was woken under (null before its wake-up or after its clean-up).
    NetworkManager* GetManager() const;

    // Builds message id (127 or 128) into stream: the header, then the observed state
    // against the delta base; true when a value was written.
    bool Serialize(RakNet::BitStream& stream, dynamic_array<uint8_t>* currentState, const uint8_t* deltaBase,
                   int32_t deltaSize, uint8_t messageID);

    // Finds the method on the GameObject's scripts and runs it with the arguments read from
    // stream (positioned after the call header); true when a script ran it.
    static bool InvokeRPC(GameObject& gameObject, const char* name, RakNet::BitStream& stream,
                          const RakNet::SystemAddress& sender, const NetworkViewID& viewID, double timestampMS,
                          NetworkView* view, NetworkManager& manager);

protected:
    void JoinUpdateManager() override;
    void LeaveUpdateManager() override;

private:
    bool SerializeState(BitStream& serializer, const NetworkMessageInfo& info);

    NetworkViewID m_ViewID;
    PPtr<Component> m_Observed;
    RakNet::SystemAddress m_OwnerAddress{0, 0};
    uint32_t m_Group = 0;
    int32_t m_StateSynchronization = 1;
    dynamic_array<uint8_t> m_LastSentState;
    dynamic_array<uint8_t> m_LastReceivedState;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_Scope;
    bool m_InitialStateReceived = false;
    NetworkManager* m_Manager = nullptr;
};
