// The plug-in that asks a NAT type tester what kind of address translation this peer
// sits behind; the tester's answer comes as ID_NAT_TYPE_DETECTION_RESULT (108, the type in
// the second byte) and is passed to the application.
#pragma once

#include "Platform/raknet/PluginInterface2.h"

namespace RakNet {

class NatTypeDetectionClient : public PluginInterface2
{
public:
    // False when the peer is not connected to the tester.
    bool DetectNATType(const SystemAddress& tester);
};

} // namespace RakNet
