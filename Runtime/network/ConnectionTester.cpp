#include "Runtime/network/ConnectionTester.h"

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/NatTypeDetectionClient.h"
#include "Platform/raknet/RakPeerInterface.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/objects/time/RealClock.h"

namespace {

const double kTestTimeoutSeconds = 60.0;
const uint8_t kTesterRequest = 253;
const uint8_t kTesterAnswered = 254;

} // namespace

ConnectionTester::ConnectionTester(NetworkManager& manager, const RakNet::SystemAddress& tester, int32_t mode,
                                   const char* bindHost)
    : m_Manager(manager), m_Mode(mode), m_Address(tester), m_StartTime(GetRealClockSeconds())
{
    m_Peer = RakNet::RakNetworkFactory::GetRakPeerInterface();
    m_NatTypeDetection = new RakNet::NatTypeDetectionClient();
    m_Peer->AttachPlugin(m_NatTypeDetection);
    RakNet::SocketDescriptor socket(0, bindHost);
    if (!m_Peer->Startup(1, 1, &socket, 1) ||
        !m_Peer->Connect(tester.ToString(false).c_str(), tester.port, nullptr, 0)) {
        m_Manager.NetworkMessage(kNetworkError, "Failed to connect to connection tester at %s",
                                 tester.ToString().c_str());
        m_Status = -2;
        m_Mode = 0;
    }
}

ConnectionTester::~ConnectionTester()
{
    m_Peer->DetachPlugin(m_NatTypeDetection);
    delete m_NatTypeDetection;
    RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
}

void ConnectionTester::EndTest()
{
    m_Mode = 0;
    m_Peer->Shutdown(200, 0, RakNet::LOW_PRIORITY);
}

void ConnectionTester::ReportReachable()
{
    m_Status = 2;
    m_Mode = 0;
    m_Peer->Shutdown(200, 0, RakNet::LOW_PRIORITY);
}

int32_t ConnectionTester::Update()
{
    if (m_Mode > 0 && GetRealClockSeconds() - m_StartTime > kTestTimeoutSeconds) {
        LogString("Timeout during connection test");
        EndTest();
        return -2;
    }
    if (!m_Peer->IsActive() || m_Mode <= 0)
        return m_Status;
    while (RakNet::Packet* packet = m_Peer->Receive()) {
        const uint8_t id = packet->length > 0 ? packet->data[0] : 0;
        const std::string sender = packet->systemAddress.ToString();
        bool ends = false;
        switch (id) {
        case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
            StartTest();
            break;
        case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
            m_Manager.NetworkMessage(kNetworkInfo, "Failed to connect to connection tester at %s", sender.c_str());
            m_Status = -2;
            ends = true;
            break;
        case RakNet::ID_ALREADY_CONNECTED:
            m_Manager.NetworkMessage(kNetworkInfo,
                                     "Already connected to connection tester, attempting to trigger new test.");
            StartTest();
            break;
        case RakNet::ID_NO_FREE_INCOMING_CONNECTIONS:
            m_Manager.NetworkMessage(kNetworkError,
                                     "The connection tester is not accepting new connections, test finished.");
            m_Status = -2;
            ends = true;
            break;
        case RakNet::ID_DISCONNECTION_NOTIFICATION:
            m_Manager.NetworkMessage(kNetworkInfo, "Disconnected from connection tester.");
            m_Status = -2;
            ends = true;
            break;
        case RakNet::ID_CONNECTION_LOST:
            m_Manager.NetworkMessage(kNetworkError, "Lost connection to connection tester.");
            m_Status = -2;
            ends = true;
            break;
        case RakNet::ID_CONNECTION_BANNED:
            m_Manager.NetworkMessage(kNetworkInfo, "The connection tester has banned this connection.");
            m_Status = -2;
            ends = true;
            break;
        case RakNet::ID_NAT_TYPE_DETECTION_RESULT: {
            static const int32_t kStatusOfType[] = {2, 7, 8, 5, 6};
            const int32_t type = packet->length >= 2 ? packet->data[1] : -1;
            if (type >= 0 && type < 5) {
                m_Status = kStatusOfType[type];
            } else {
                m_Status = -2;
                m_Manager.NetworkMessage(kNetworkError, "Connection Tester returned invalid NAT type.");
            }
            ends = true;
            break;
        }
        case kTesterAnswered:
            m_Status = 3;
            ends = true;
            break;
        default:
            m_Manager.NetworkMessage(kNetworkInfo, "Received invalid message type %d from connection tester at %s", id,
                                     sender.c_str());
            break;
        }
        m_Peer->DeallocatePacket(packet);
        if (ends) {
            EndTest();
            break;
        }
    }
    return m_Status;
}

void ConnectionTester::StartTest()
{
    if (m_Mode == kModeNatType) {
        m_Manager.NetworkMessage(kNetworkInfo, "Starting NAT connection test.");
        m_NatTypeDetection->DetectNATType(m_Address);
        return;
    }
    RakNet::BitStream request;
    request.Write(kTesterRequest);
    const uint32_t port = m_Manager.GetPort();
    request.Write(port);
    m_Peer->Send(&request, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, m_Address, false);
    m_Manager.NetworkMessage(kNetworkInfo, "Connection Tester requesting test on external IP and port %d",
                             static_cast<int>(port));
}
