#include "Platform/raknet/PluginInterface2.h"

#include "Platform/raknet/RakPeerInterface.h"

namespace RakNet {

PluginInterface2::~PluginInterface2()
{
    if (m_Peer != nullptr)
        m_Peer->DetachPlugin(this);
}

} // namespace RakNet
