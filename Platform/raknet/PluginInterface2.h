// A plug-in of a peer: it sees every received packet before the application, may keep or
// absorb it, and is updated on each receive. Runs on the thread that calls Receive.
// A peer that ends first leaves its plug-ins detached.
#pragma once

#include "Platform/raknet/RakNetTypes.h"

namespace RakNet {

enum PluginReceiveResult
{
    RR_STOP_PROCESSING_AND_DEALLOCATE, // absorbed: the packet is released
    RR_CONTINUE_PROCESSING,            // passed on
    RR_STOP_PROCESSING,                // kept by the plug-in, which releases it later
};

class PluginInterface2
{
public:
    // A plug-in still attached detaches itself.
    virtual ~PluginInterface2();
    virtual void OnAttach() {}
    virtual void OnDetach() {}
    virtual void Update() {}
    virtual PluginReceiveResult OnReceive(Packet*) { return RR_CONTINUE_PROCESSING; }

    RakPeerInterface* GetPeer() const { return m_Peer; }
    void SetPeer(RakPeerInterface* peer) { m_Peer = peer; }

private:
    RakPeerInterface* m_Peer = nullptr;
};

} // namespace RakNet
