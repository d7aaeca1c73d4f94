#include "Platform/raknet/NatPunchthroughClient.h"

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/RakPeerInterface.h"

namespace RakNet {

bool NatPunchthroughClient::OpenNAT(const RakNetGUID& destination, const SystemAddress& facilitator)
{
    RakPeerInterface* peer = GetPeer();
    if (peer == nullptr || !peer->IsConnected(facilitator))
        return false;
    BitStream out;
    out.Write(static_cast<uint8_t>(ID_NAT_PUNCHTHROUGH_REQUEST));
    out.Write(destination.g);
    return peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, facilitator, false);
}

void NatPunchthroughClient::Report(const Attempt& attempt, bool succeeded)
{
    Packet* packet = GetPeer()->AllocatePacket(2);
    packet->data[0] = succeeded ? ID_NAT_PUNCHTHROUGH_SUCCEEDED : ID_NAT_PUNCHTHROUGH_FAILED;
    // Success: the side in the second byte; failure: in its first bit.
    packet->data[1] = succeeded ? (attempt.initiator ? 1 : 0) : (attempt.initiator ? 0x80 : 0);
    if (!succeeded)
        packet->bitSize = 9;
    packet->systemAddress = attempt.address;
    packet->guid = attempt.guid;
    GetPeer()->PushBackPacket(packet, false);
}

void NatPunchthroughClient::Update()
{
    RakPeerInterface* peer = GetPeer();
    if (peer == nullptr)
        return;
    const RakNetTime now = GetTime();
    for (size_t i = 0; i < m_Attempts.size();) {
        Attempt& attempt = m_Attempts[i];
        if (now >= attempt.deadline) {
            Report(attempt, false);
            m_Attempts.erase(m_Attempts.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (now >= attempt.nextPing) {
            attempt.nextPing = now + 100;
            peer->Ping(attempt.address.ToString(false).c_str(), attempt.address.port, false);
        }
        ++i;
    }
}

PluginReceiveResult NatPunchthroughClient::OnReceive(Packet* packet)
{
    RakPeerInterface* peer = GetPeer();
    if (peer == nullptr || packet->length == 0)
        return RR_CONTINUE_PROCESSING;
    if (packet->data[0] == ID_NAT_CONNECT_AT_TIME) {
        // Only from a system this peer is connected to (its facilitator).
        if (!peer->IsConnected(packet->systemAddress))
            return RR_STOP_PROCESSING_AND_DEALLOCATE;
        BitStream in(packet->data, packet->length);
        in.IgnoreBits(8);
        Attempt attempt;
        uint8_t initiator = 0;
        if (!in.Read(attempt.guid.g) || !in.Read(reinterpret_cast<char*>(&attempt.address.binaryAddress), 4) ||
            !in.Read(attempt.address.port) || !in.Read(initiator) || m_Attempts.size() >= 64)
            return RR_STOP_PROCESSING_AND_DEALLOCATE;
        attempt.initiator = initiator != 0;
        attempt.deadline = GetTime() + m_PunchTimeout;
        m_Attempts.push_back(attempt);
        return RR_STOP_PROCESSING_AND_DEALLOCATE;
    }
    if (packet->data[0] == ID_PONG) {
        for (size_t i = 0; i < m_Attempts.size(); ++i) {
            if (m_Attempts[i].address == packet->systemAddress) {
                Attempt attempt = m_Attempts[i];
                m_Attempts.erase(m_Attempts.begin() + static_cast<std::ptrdiff_t>(i));
                Report(attempt, true);
                return RR_STOP_PROCESSING_AND_DEALLOCATE;
            }
        }
    }
    return RR_CONTINUE_PROCESSING;
}

} // namespace RakNet
