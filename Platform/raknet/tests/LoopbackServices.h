// Loopback fakes of the services the kit's plug-ins talk to: a NAT facilitator and a NAT
// type tester, each a peer on 127.0.0.1 that the test pumps.
#pragma once

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/RakPeerInterface.h"

namespace loopback {

class Service
{
public:
    Service()
    {
        RakNet::SocketDescriptor socket(0, "127.0.0.1");
        m_Peer = RakNet::RakNetworkFactory::GetRakPeerInterface();
        m_Peer->Startup(8, 1, &socket, 1);
        m_Peer->SetMaximumIncomingConnections(8);
    }
    ~Service() { RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer); }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    RakNet::RakPeerInterface& Peer() { return *m_Peer; }
    RakNet::SystemAddress Address() const { return m_Peer->GetInternalID(); }
    // Handles every packet received so far.
    void Pump()
    {
        while (RakNet::Packet* packet = m_Peer->Receive()) {
            if (packet->length > 0)
                Handle(*packet);
            m_Peer->DeallocatePacket(packet);
        }
    }

protected:
    virtual void Handle(const RakNet::Packet& packet) = 0;
    RakNet::RakPeerInterface* m_Peer;
};

// Tells both sides where the other is, or the asker that the target is not connected.
class Facilitator : public Service
{
protected:
    void Handle(const RakNet::Packet& packet) override
    {
        if (packet.data[0] != RakNet::ID_NAT_PUNCHTHROUGH_REQUEST)
            return;
        RakNet::BitStream in(packet.data, packet.length);
        in.IgnoreBits(8);
        RakNet::RakNetGUID target;
        if (!in.Read(target.g))
            return;
        const RakNet::SystemAddress targetAddress = m_Peer->GetSystemAddressFromGuid(target);
        if (targetAddress == RakNet::UNASSIGNED_SYSTEM_ADDRESS || targetAddress == Address()) {
            RakNet::BitStream out;
            out.Write(static_cast<uint8_t>(RakNet::ID_NAT_TARGET_NOT_CONNECTED));
            out.Write(target.g);
            m_Peer->Send(&out, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false);
            return;
        }
        Tell(packet.systemAddress, target, targetAddress, true);
        Tell(targetAddress, packet.guid, packet.systemAddress, false);
    }

private:
    void Tell(const RakNet::SystemAddress& to, const RakNet::RakNetGUID& other, const RakNet::SystemAddress& at,
              bool initiator)
    {
        RakNet::BitStream out;
        out.Write(static_cast<uint8_t>(RakNet::ID_NAT_CONNECT_AT_TIME));
        out.Write(other.g);
        out.Write(reinterpret_cast<const char*>(&at.binaryAddress), 4);
        out.Write(at.port);
        out.Write(static_cast<uint8_t>(initiator ? 1 : 0));
        m_Peer->Send(&out, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, to, false);
    }
};

// Answers every detection request with the NAT type it is set to.
class NatTypeTester : public Service
{
public:
    uint8_t natType = 1;

protected:
    void Handle(const RakNet::Packet& packet) override
    {
        if (packet.data[0] != RakNet::ID_NAT_TYPE_DETECTION_REQUEST)
            return;
        const char answer[2] = {static_cast<char>(RakNet::ID_NAT_TYPE_DETECTION_RESULT), static_cast<char>(natType)};
        m_Peer->Send(answer, 2, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, packet.systemAddress, false);
    }
};

} // namespace loopback
