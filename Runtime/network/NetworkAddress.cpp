#include "Runtime/network/NetworkAddress.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"

namespace {

// A routable public address; nothing is sent to it.
const char* const kDefaultProbeAddress = "198.51.100.1";

std::mutex gSettingsLock;
NetworkAddress::InterfaceLister gLister;
std::string gProbeAddress = kDefaultProbeAddress;

void SystemErrorLine(const char* text)
{
    ErrorFormat("%s: %s", text, std::strerror(errno));
}

bool ListSystemInterfaces(std::vector<NetworkAddress::InterfaceEntry>& out)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        NetworkAddress::InterfaceEntry item;
        item.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        item.hasAddress = entry->ifa_addr != nullptr;
        item.up = (entry->ifa_flags & IFF_UP) != 0;
        item.ipv4 = item.hasAddress && entry->ifa_addr->sa_family == AF_INET;
        if (item.ipv4)
            item.address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        out.push_back(item);
    }
    freeifaddrs(list);
    return true;
}

} // namespace

namespace NetworkAddress {

void SetInterfaceLister(InterfaceLister lister)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    gLister = std::move(lister);
}

void SetLocalIPProbeAddress(const char* address)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    gProbeAddress = address != nullptr && *address != '\0' ? address : kDefaultProbeAddress;
}

void BuildEchoPacket(uint8_t* packet, bool ipv6)
{
    std::memset(packet, 0, kEchoPacketSize);
    packet[0] = ipv6 ? 128 : 8;
    std::memset(packet + 8, 'X', kEchoPacketSize - 8);
    if (!ipv6) {
        // The checksum is stored in the machine's order, the order its words were summed in.
        const uint16_t sum = InternetChecksum(packet, kEchoPacketSize);
        std::memcpy(packet + 2, &sum, 2);
    }
}

} // namespace NetworkAddress

int GetInternalIPs(char buffer[NetworkAddress::kMaxInternalIPs][NetworkAddress::kIPSlotSize])
{
    std::memset(buffer, 0, NetworkAddress::kMaxInternalIPs * NetworkAddress::kIPSlotSize);
    NetworkAddress::InterfaceLister lister;
    {
        std::lock_guard<std::mutex> lock(gSettingsLock);
        lister = gLister;
    }
    std::vector<NetworkAddress::InterfaceEntry> entries;
    const bool listed = lister ? lister(entries) : ListSystemInterfaces(entries);
    if (!listed) {
        SystemErrorLine("Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (const NetworkAddress::InterfaceEntry& entry : entries) {
        if (count >= NetworkAddress::kMaxInternalIPs)
            break;
        if (!entry.hasAddress || !entry.up || !entry.ipv4)
            continue;
        in_addr address{};
        address.s_addr = entry.address;
        char* slot = buffer[count];
        if (inet_ntop(AF_INET, &address, slot, NetworkAddress::kIPSlotSize) == nullptr) {
            PrintfConsole("%s: inet_ntop failed!\n", entry.name.c_str());
            std::memset(slot, 0, NetworkAddress::kIPSlotSize);
            continue;
        }
        if (std::strcmp(slot, "127.0.0.1") == 0) {
            std::memset(slot, 0, NetworkAddress::kIPSlotSize);
            continue;
        }
        ++count;
    }
    return count;
}

std::string NetworkPlayer::Internal_GetLocalIP()
{
    std::string result = "0.0.0.0";
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    // Descriptor 0 is a valid socket; only a negative one is a failure.
    if (fd < 0) {
        SystemErrorLine("GetLocalIP: Error setting socket");
        return result;
    }
    std::string probe;
    {
        std::lock_guard<std::mutex> lock(gSettingsLock);
        probe = gProbeAddress;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(80);
    bool ok = inet_pton(AF_INET, probe.c_str(), &remote.sin_addr) == 1 &&
              connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote)) == 0;
    if (!ok)
        SystemErrorLine("GetLocalIP: Error during connect");
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    if (ok && getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        SystemErrorLine("GetLocalIP: Error using getsockname");
        ok = false;
    }
    if (!ok) {
        char slots[NetworkAddress::kMaxInternalIPs][NetworkAddress::kIPSlotSize];
        const int count = GetInternalIPs(slots);
        close(fd);
        return count > 0 ? std::string(slots[0]) : result;
    }
    close(fd);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text)) != nullptr)
        result = text;
    return result;
}

void ResolveServerAddress(RakNet::SystemAddress& address, const char* hostName, const char*, const char* errorText)
{
    if (address.binaryAddress != 0)
        return;
    char ip[65] = {};
    if (hostName == nullptr || *hostName == '\0' || !RakNet::DomainNameToIP(hostName, ip) ||
        !address.SetBinaryAddress(ip)) {
        ErrorString(errorText);
    }
}

uint16_t InternetChecksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2) {
        uint16_t word = 0;
        std::memcpy(&word, bytes + i, 2);
        sum += word;
    }
    if (i < length)
        sum += bytes[i];
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return static_cast<uint16_t>(~sum);
}

void PingTime::Release(PingTime* request)
{
    if (request != nullptr && request->m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete request;
}

std::string PingTime::GetIP(PingTime* request)
{
    std::lock_guard<std::mutex> lock(request->m_Lock);
    return request->m_Address;
}

int32_t PingTime::GetTime()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Time;
}

bool PingTime::GetIsDone()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Done;
}

void PingTime::Run(PingTime* request)
{
    {
        std::lock_guard<std::mutex> lock(request->m_Lock);
        request->m_Time = -1;
        request->m_Done = false;
    }
    const std::string address = GetIP(request);
    if (address.empty()) {
        ErrorString("No IP present in PingTime structure.");
        Release(request);
        return;
    }
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        ErrorString("Incorrectly formatted IP address.");
        Release(request);
        return;
    }
    const bool ipv6 = found->ai_family == AF_INET6;
    if (ipv6 && IN6_IS_ADDR_V4MAPPED(&reinterpret_cast<const sockaddr_in6*>(found->ai_addr)->sin6_addr)) {
        freeaddrinfo(found);
        ErrorString("Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses.");
        Release(request);
        return;
    }
    const int protocol = ipv6 ? static_cast<int>(IPPROTO_ICMPV6) : static_cast<int>(IPPROTO_ICMP);
    const int fd = socket(found->ai_family, SOCK_DGRAM, protocol);
    if (fd < 0) {
        freeaddrinfo(found);
        ErrorString("Cannot open socket");
        Release(request);
        return;
    }
    const int bufferSize = 61440;
    timeval timeout{1, 0};
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize)) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0) {
        freeaddrinfo(found);
        close(fd);
        ErrorString("Ping: Error setting socket options");
        Release(request);
        return;
    }
    const int connected = connect(fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (connected != 0) {
        SystemErrorLine("Ping: Error during connect");
        close(fd);
        Release(request);
        return;
    }
    uint8_t packet[NetworkAddress::kEchoPacketSize];
    NetworkAddress::BuildEchoPacket(packet, ipv6);
    const RakNet::RakNetTime start = RakNet::GetTime();
    if (send(fd, packet, sizeof(packet), 0) != static_cast<ssize_t>(sizeof(packet))) {
        SystemErrorLine("Ping: Error sending ICMP packet");
        close(fd);
        Release(request);
        return;
    }
    int32_t time = -1;
    uint8_t reply[NetworkAddress::kEchoPacketSize];
    const ssize_t received = recv(fd, reply, sizeof(reply), 0);
    if (received < 0) {
        ErrorString("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    } else if (received == 0) {
        PrintfConsole("Ping: Nothing to receive\n");
        close(fd);
        Release(request);
        return;
    } else {
        time = static_cast<int32_t>(RakNet::GetTime() - start);
    }
    if (close(fd) != 0)
        ErrorString("Ping: Error closing socket");
    {
        std::lock_guard<std::mutex> lock(request->m_Lock);
        request->m_Time = time;
    }
    {
        std::lock_guard<std::mutex> lock(request->m_Lock);
        request->m_Done = true;
    }
    Release(request);
}
