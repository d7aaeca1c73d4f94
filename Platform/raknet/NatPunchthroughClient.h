// The plug-in that opens a direct path to a peer known by its GUID through a facilitator
// both are connected to. The facilitator answers ID_NAT_TARGET_NOT_CONNECTED (69, with the
// GUID) or tells both sides where the other is (ID_NAT_CONNECT_AT_TIME); both then ping
// each other until a pong arrives: ID_NAT_PUNCHTHROUGH_SUCCEEDED (74, second byte 1 on the
// side that asked), or after the time-out ID_NAT_PUNCHTHROUGH_FAILED (73, then one bit: 1
// on the side that asked). Result packets come from the target's address and GUID.
#pragma once

#include <vector>

#include "Platform/raknet/PluginInterface2.h"

namespace RakNet {

class NatPunchthroughClient : public PluginInterface2
{
public:
    // False when the peer is not connected to the facilitator.
    bool OpenNAT(const RakNetGUID& destination, const SystemAddress& facilitator);
    void SetPunchTimeout(RakNetTime milliseconds) { m_PunchTimeout = milliseconds; }

    void Update() override;
    PluginReceiveResult OnReceive(Packet* packet) override;
    void OnDetach() override { m_Attempts.clear(); }

private:
    struct Attempt
    {
        RakNetGUID guid;
        SystemAddress address;
        bool initiator = false;
        RakNetTime deadline = 0;
        RakNetTime nextPing = 0;
    };
    void Report(const Attempt& attempt, bool succeeded);

    std::vector<Attempt> m_Attempts;
    RakNetTime m_PunchTimeout = 3000;
};

} // namespace RakNet
