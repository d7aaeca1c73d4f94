// A connection test against a tester service: a peer of its own connects to the tester,
// then asks either for the NAT type (mode 1) or for a connection back to the manager's
// port (mode 2). Status: -2 error or time-out, -1 undetermined, 2 public address
// reachable, 3 the tester's own test answered, 5 port-restricted NAT, 6 symmetric NAT,
// 7 full cone, 8 address-restricted cone.
#pragma once

#include <cstdint>

#include "Platform/raknet/RakNetTypes.h"

namespace RakNet {
class NatTypeDetectionClient;
class RakPeerInterface;
} // namespace RakNet
class NetworkManager;

class ConnectionTester
{
public:
    enum
    {
        kModeNatType = 1,
        kModeConnectBack = 2,
    };

    // Starts its peer on 127.0.0.1-or-any (bindHost) and connects to the tester.
    ConnectionTester(NetworkManager& manager, const RakNet::SystemAddress& tester, int32_t mode, const char* bindHost);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // Takes the tester peer's packets and answers the status (-2 once on a time-out).
    int32_t Update();
    void StartTest();
    // The manager's peer got the tester's connection: the public address is reachable.
    void ReportReachable();

    int32_t GetStatus() const { return m_Status; }
    int32_t GetMode() const { return m_Mode; }

private:
    void EndTest();

    NetworkManager& m_Manager;
    int32_t m_Status = -1;
    int32_t m_Mode = 0;
    RakNet::RakPeerInterface* m_Peer = nullptr;
    RakNet::NatTypeDetectionClient* m_NatTypeDetection = nullptr;
    RakNet::SystemAddress m_Address;
    double m_StartTime = 0.0;
};
