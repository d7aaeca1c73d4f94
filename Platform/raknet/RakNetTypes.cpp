#include "Platform/raknet/RakNetTypes.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace RakNet {

const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;
const RakNetGUID UNASSIGNED_RAKNET_GUID;

std::string SystemAddress::ToString(bool writePort) const
{
    if (*this == UNASSIGNED_SYSTEM_ADDRESS)
        return "UNASSIGNED_SYSTEM_ADDRESS";
    char text[32];
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&binaryAddress);
    if (writePort)
        snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], port);
    else
        snprintf(text, sizeof(text), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

bool SystemAddress::SetBinaryAddress(const char* text)
{
    in_addr address;
    if (text == nullptr || inet_pton(AF_INET, text, &address) != 1)
        return false;
    binaryAddress = address.s_addr;
    return true;
}

bool SystemAddress::FromString(const char* text)
{
    if (text == nullptr)
        return false;
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr) {
        return SetBinaryAddress(text);
    }
    const size_t hostLength = static_cast<size_t>(colon - text);
    char host[32];
    if (hostLength >= sizeof(host))
        return false;
    std::memcpy(host, text, hostLength);
    host[hostLength] = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(colon + 1, &end, 10);
    if (end == colon + 1 || *end != 0 || value > 65535)
        return false;
    SystemAddress parsed = *this;
    if (!parsed.SetBinaryAddress(host))
        return false;
    parsed.port = static_cast<uint16_t>(value);
    *this = parsed;
    return true;
}

std::string RakNetGUID::ToString() const
{
    if (*this == UNASSIGNED_RAKNET_GUID)
        return "UNASSIGNED_RAKNET_GUID";
    char text[32];
    snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(g));
    return text;
}

SocketDescriptor::SocketDescriptor(uint16_t inPort, const char* inHost) : port(inPort)
{
    if (inHost != nullptr)
        snprintf(hostAddress, sizeof(hostAddress), "%s", inHost);
}

bool DomainNameToIP(const char* domainName, char ip[65])
{
    if (ip == nullptr)
        return false;
    ip[0] = 0;
    if (domainName == nullptr || domainName[0] == 0)
        return false;
    in_addr address;
    if (inet_pton(AF_INET, domainName, &address) != 1) {
        addrinfo hints;
        std::memset(&hints, 0, sizeof(hints));
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* result = nullptr;
        if (getaddrinfo(domainName, nullptr, &hints, &result) != 0 || result == nullptr)
            return false;
        address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
        freeaddrinfo(result);
    }
    return inet_ntop(AF_INET, &address, ip, 65) != nullptr;
}

RakNetTime GetTime()
{
    using namespace std::chrono;
    return static_cast<RakNetTime>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RakSleep(uint32_t milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace RakNet
