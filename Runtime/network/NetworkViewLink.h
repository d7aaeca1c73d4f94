// What the network manager asks of a network view: its id, group and owner, its
// initial-state and scope bits per player, and applying or sending state. The manager
// keeps views in its lists through this face only.
#pragma once

#include <cstdint>

#include "Platform/raknet/RakNetTypes.h"
#include "Runtime/network/NetworkViewID.h"

namespace RakNet {
class BitStream;
}

// What a script learns of a received message: when it was sent (seconds, -1 without a
// timestamp), by which player (-1 when not a player) and for which view.
struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int32_t sender = -1;
    NetworkViewID viewID;
};

class NetworkViewLink
{
public:
    virtual ~NetworkViewLink() = default;

    virtual NetworkViewID GetViewID() const = 0;
    virtual uint32_t GetGroup() const = 0;
    // The address of the peer that owns the view; IPv4 address 0 when it is not this peer's.
    virtual RakNet::SystemAddress GetOwnerAddress() const = 0;
    // The instance id log lines name as their context.
    virtual int32_t GetContextInstanceID() const { return 0; }

    // Whether the player with this initial-state index has received the full state.
    virtual void SetInitialStateSent(int32_t index, bool sent) = 0;
    virtual void SetScope(int32_t index, bool inScope) = 0;
    // Forgets which players received the initial state and the owner address.
    virtual void ResetForDisconnect() = 0;

    // Applies a state update read from stream (positioned after the view id).
    virtual void OnStateUpdate(RakNet::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID) = 0;
    // Sends the state to target (or with broadcast to every player but target).
    virtual void SendStateUpdate(const RakNet::SystemAddress& target, bool broadcast) = 0;
    // Sends the state to every player except the view's owner.
    virtual void SendStateUpdateToAll() = 0;
};
