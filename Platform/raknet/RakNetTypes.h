// Values of the peer kit: message ids, priorities, reliabilities, system addresses and
// GUIDs, received packets, socket descriptions, remote-call parameters and the clock.
#pragma once

#include <cstdint>
#include <string>

namespace RakNet {

class RakPeerInterface;

typedef uint8_t MessageID;
typedef uint64_t RakNetTime;

// Ids below 127 are the kit's; the rest are the application's.
enum DefaultMessageIDTypes : uint8_t
{
    ID_INTERNAL_PING = 1,
    ID_RPC = 11,
    ID_CONNECTION_REQUEST_ACCEPTED = 14,
    ID_CONNECTION_ATTEMPT_FAILED = 15,
    ID_ALREADY_CONNECTED = 16,
    ID_NEW_INCOMING_CONNECTION = 17,
    ID_NO_FREE_INCOMING_CONNECTIONS = 18,
    ID_DISCONNECTION_NOTIFICATION = 19,
    ID_CONNECTION_LOST = 20,
    ID_RSA_PUBLIC_KEY_MISMATCH = 21,
    ID_CONNECTION_BANNED = 22,
    ID_INVALID_PASSWORD = 23,
    ID_MODIFIED_PACKET = 26,
    ID_TIMESTAMP = 27,
    ID_PONG = 28,
    ID_NAT_PUNCHTHROUGH_REQUEST = 64, // client -> facilitator: target GUID (64 bits)
    ID_NAT_CONNECT_AT_TIME = 65,      // facilitator -> both: GUID, address (4 bytes, port), initiator byte
    ID_NAT_TARGET_NOT_CONNECTED = 69,
    ID_NAT_TARGET_UNRESPONSIVE = 70,
    ID_NAT_CONNECTION_TO_TARGET_LOST = 71,
    ID_NAT_ALREADY_IN_PROGRESS = 72,
    ID_NAT_PUNCHTHROUGH_FAILED = 73,
    ID_NAT_PUNCHTHROUGH_SUCCEEDED = 74,
    ID_DATABASE_QUERY_REQUEST = 75, // client -> database: table name, password, columns, rows
    ID_DATABASE_UPDATE_ROW = 76,    // client -> database: table name, password, mode, row id, cells
    ID_DATABASE_REMOVE_ROW = 77,    // client -> database: table name, password, row id
    ID_DATABASE_QUERY_REPLY = 78,   // database -> client: the table
    ID_DATABASE_UNKNOWN_TABLE = 79, // database -> client
    ID_DATABASE_INCORRECT_PASSWORD = 80,
    ID_NAT_TYPE_DETECTION_REQUEST = 107, // client -> tester
    ID_NAT_TYPE_DETECTION_RESULT = 108,  // tester -> client: the NAT type byte
    ID_USER_PACKET_ENUM = 127,
};

enum PacketPriority : int32_t
{
    SYSTEM_PRIORITY = 0,
    HIGH_PRIORITY = 1,
    MEDIUM_PRIORITY = 2,
    LOW_PRIORITY = 3,
};

enum PacketReliability : int32_t
{
    UNRELIABLE = 0,
    UNRELIABLE_SEQUENCED = 1,
    RELIABLE = 2,
    RELIABLE_ORDERED = 3,
};

// Number of ordering channels of a connection.
constexpr uint32_t kNumberOfOrderedStreams = 32;

// An IPv4 address (network byte order) and port.
struct SystemAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    // "a.b.c.d" or "a.b.c.d:port"; "UNASSIGNED_SYSTEM_ADDRESS" for the unassigned one.
    std::string ToString(bool writePort = true) const;
    // A dotted IPv4 text, with or without ":port"; false (the address unchanged) otherwise.
    bool FromString(const char* text);
    // The dotted IPv4 text as the address; the port stays.
    bool SetBinaryAddress(const char* text);

    bool operator==(const SystemAddress& o) const { return binaryAddress == o.binaryAddress && port == o.port; }
    bool operator!=(const SystemAddress& o) const { return !(*this == o); }
};

// A peer's random 64-bit identity.
struct RakNetGUID
{
    uint64_t g = UINT64_MAX;
    uint16_t systemIndex = 0xFFFF;

    // Decimal; "UNASSIGNED_RAKNET_GUID" for the unassigned one.
    std::string ToString() const;
    bool operator==(const RakNetGUID& o) const { return g == o.g; }
    bool operator!=(const RakNetGUID& o) const { return g != o.g; }
};

extern const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;
extern const RakNetGUID UNASSIGNED_RAKNET_GUID;

// A received message: its first byte is its id (or 27 and a 64-bit time, then the id).
struct Packet
{
    SystemAddress systemAddress;
    RakNetGUID guid;
    uint32_t length = 0;
    uint32_t bitSize = 0;
    uint8_t* data = nullptr;
};

// The socket a peer binds: a port (0: any free one) and a host ("" or null: every
// interface).
struct SocketDescriptor
{
    SocketDescriptor() = default;
    SocketDescriptor(uint16_t inPort, const char* inHost);
    uint16_t port = 0;
    char hostAddress[32] = {};
};

// What a registered remote procedure receives.
struct RPCParameters
{
    const uint8_t* input = nullptr; // the call's bits, from the most significant bit of input[0]
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    RakNetGUID senderGuid;
    const char* functionName = nullptr;
    // The sender's time of the call in this peer's clock (milliseconds), 0 without one.
    RakNetTime remoteTimestamp = 0;
    RakPeerInterface* recipient = nullptr;
};

typedef void (*RPCFunction)(RPCParameters* parameters);

// The kit's name lookup: the first IPv4 address of a host name (or of a dotted text) as
// dotted text into ip (65 bytes); false when there is none.
bool DomainNameToIP(const char* domainName, char ip[65]);

// Milliseconds of a steady clock.
RakNetTime GetTime();
// 0 yields the thread.
void RakSleep(uint32_t milliseconds);

} // namespace RakNet
