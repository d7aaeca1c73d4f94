// The device's own addresses, a one-time host resolve and the ICMP round-trip measure of
// the legacy networking layer.
//
// The interface list goes through a seam (getifaddrs by default) so that tests can give a
// fixed list. The probe address of the local-address lookup is a setting: connecting a
// datagram socket sends nothing, it only makes the system pick a route.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/raknet/RakNetTypes.h"

namespace NetworkAddress {

constexpr int kMaxInternalIPs = 10;
constexpr int kIPSlotSize = 16;

// One IPv4 interface entry as the system lists it.
struct InterfaceEntry
{
    std::string name;
    bool hasAddress = true;
    bool up = true;
    bool ipv4 = true;
    uint32_t address = 0; // network byte order
};

// The interface lister: false when listing failed. Null restores getifaddrs.
using InterfaceLister = std::function<bool(std::vector<InterfaceEntry>& out)>;
void SetInterfaceLister(InterfaceLister lister);

// The address the local-address lookup connects to (port 80); "" restores the default.
void SetLocalIPProbeAddress(const char* address);

// The echo packet of a ping: 8 header bytes and 56 bytes 'X'.
constexpr size_t kEchoPacketSize = 64;
void BuildEchoPacket(uint8_t* packet, bool ipv6);

} // namespace NetworkAddress

// The local IPv4 address the device uses for outgoing traffic; "0.0.0.0" when unknown.
namespace NetworkPlayer {
std::string Internal_GetLocalIP();
}
// Fills up to 10 slots of 16 bytes (zero-filled, dotted texts); the loopback is left out.
int GetInternalIPs(char buffer[NetworkAddress::kMaxInternalIPs][NetworkAddress::kIPSlotSize]);
// Resolves hostName into address when its IPv4 address is still 0 (the port stays); logs
// errorText when the name gives none. The alternative name is not used.
void ResolveServerAddress(RakNet::SystemAddress& address, const char* hostName, const char* alternativeHostName,
                          const char* errorText);
// RFC 1071: the one's-complement sum of the 16-bit words (machine order), complemented.
uint16_t InternetChecksum(const uint8_t* bytes, size_t length);

// A ping request shared by the main thread and the ping thread; reference-counted, the
// last Release frees it.
class PingTime
{
public:
    explicit PingTime(const std::string& address) : m_Address(address) {}
    PingTime(const PingTime&) = delete;
    PingTime& operator=(const PingTime&) = delete;

    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    static void Release(PingTime* request);
    static std::string GetIP(PingTime* request);
    // The ping thread's procedure: measures one echo round trip, then releases request.
    static void Run(PingTime* request);

    int32_t GetTime();
    bool GetIsDone();

private:
    ~PingTime() = default;

    int32_t m_Time = -1;
    bool m_Done = false;
    std::string m_Address;
    std::atomic<int32_t> m_References{1};
    std::mutex m_Lock;
};
