#include "Platform/raknet/NatTypeDetectionClient.h"

#include "Platform/raknet/RakPeerInterface.h"

namespace RakNet {

bool NatTypeDetectionClient::DetectNATType(const SystemAddress& tester)
{
    RakPeerInterface* peer = GetPeer();
    if (peer == nullptr || !peer->IsConnected(tester))
        return false;
    const char request = static_cast<char>(ID_NAT_TYPE_DETECTION_REQUEST);
    return peer->Send(&request, 1, HIGH_PRIORITY, RELIABLE, 0, tester, false);
}

} // namespace RakNet
