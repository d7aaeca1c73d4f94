// One entry of the network manager's player table: who a connected player is, where it
// is reached and which groups of state and calls go to and come from it.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/raknet/RakNetTypes.h"

struct NetworkPlayerRecord
{
    int32_t playerIndex = -1;
    // The player's bit in every view's initial-state and scope sets.
    int32_t initIndex = 0;
    // The proxy-assigned address for relayed players.
    RakNet::SystemAddress address;
    // Bit g set: state and calls of group g are accepted from this player.
    uint32_t receivingGroups = 0xFFFFFFFFu;
    // Bit g set: state and calls of group g are sent to this player.
    uint32_t sendingGroups = 0xFFFFFFFFu;
    // Set while the player's disconnection is handled.
    bool isDisconnected = false;
    // Reached through the relay proxy.
    bool relayed = false;
    std::string guid;
};
