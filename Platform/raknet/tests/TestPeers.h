// Peers the raknet tests start on 127.0.0.1 with a free port, destroyed through the factory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "Platform/raknet/RakPeerInterface.h"

namespace raknet_test_peers {

struct PeerDeleter
{
    void operator()(RakNet::RakPeerInterface* peer) const { RakNet::RakNetworkFactory::DestroyRakPeerInterface(peer); }
};
typedef std::unique_ptr<RakNet::RakPeerInterface, PeerDeleter> PeerPtr;

inline PeerPtr StartPeer(uint16_t maxConnections = 4, uint16_t maxIncoming = 4)
{
    PeerPtr peer(RakNet::RakNetworkFactory::GetRakPeerInterface());
    RakNet::SocketDescriptor socket(0, "127.0.0.1");
    EXPECT_TRUE(peer->Startup(maxConnections, 1, &socket, 1));
    peer->SetMaximumIncomingConnections(maxIncoming);
    return peer;
}

} // namespace raknet_test_peers
