// The peer: datagram format, connections and their reliability layer, the receive thread.
//
// Datagram: 'V' 'K', version 1, kind, CRC-32 of the body (4 bytes), body. All integers are
// big-endian. Kinds and bodies:
//   1 connect request  guid u64, sender time u64, password length u8, password
//   2 connect reply    result u8 (0 accepted, else the refusal's message id), guid u64,
//                      echoed time u64, replier time u64, the requester's address (4 bytes
//                      as on the wire, port u16)
//   3 data             messages to the end: flags u8 (bits 0-1 reliability, bit 2 split,
//                      bit 3 internal), channel u8, [reliable number u32], [sequence or
//                      order index u32], [split id u16, index u16, count u16], length u16,
//                      bytes
//   4 acknowledgement  count u16, reliable numbers u32 each
//   5 unconnected ping time u64, only-when-accepting u8
//   6 unconnected pong echoed time u64, guid u64
// Internal messages (flag bit 3): 1 ping (time u64), 2 pong (echoed time, replier time),
// 3 disconnection notice.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/PluginInterface2.h"
#include "Platform/raknet/RakPeerInterface.h"
#include "Platform/raknet/StringCompressor.h"
#include "Platform/system/PlatformRandom.h"

namespace RakNet {

namespace {

constexpr uint8_t kMagic0 = 'V';
constexpr uint8_t kMagic1 = 'K';
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderSize = 8;
constexpr size_t kMaxDatagram = 1400;
constexpr size_t kReceiveBuffer = 2048;
// Payload of one fragment, leaving room for the header and the message fields.
constexpr size_t kFragmentSize = 1200;
constexpr uint32_t kMaxSplitCount = 4096;           // about 4.9 MB per message
constexpr size_t kMaxSplitsPerSender = 32;          // messages in reassembly at once
constexpr size_t kMaxSplitBytesPerSender = 8 << 20; // bytes held for reassembly
constexpr uint32_t kReceiveWindow = 65536;          // reliable numbers ahead that are taken
constexpr size_t kMaxHeldOrdered = 1024;            // ordered messages held ahead per channel
constexpr size_t kMaxHeldBytes = 4 << 20;           // bytes of ordered messages held per sender
constexpr size_t kSendWindow = 1024;                // reliable messages in flight
constexpr RakNetTime kDefaultTimeout = 10000;
constexpr RakNetTime kCloseLinger = 1000;

enum DatagramKind : uint8_t
{
    kConnectRequest = 1,
    kConnectReply = 2,
    kData = 3,
    kAck = 4,
    kUnconnectedPing = 5,
    kUnconnectedPong = 6,
};

enum InternalKind : uint8_t
{
    kInternalPing = 1,
    kInternalPong = 2,
    kInternalDisconnect = 3,
};

enum : uint8_t
{
    kFlagSplit = 0x4,
    kFlagInternal = 0x8,
};

// Big-endian reading with bounds: every read checks what is left.
class Reader
{
public:
    Reader(const uint8_t* data, size_t length) : m_Data(data), m_Length(length) {}
    bool U8(uint8_t& v) { return Bytes(&v, 1); }
    bool U16(uint16_t& v)
    {
        uint8_t b[2];
        if (!Bytes(b, 2))
            return false;
        v = static_cast<uint16_t>(b[0] << 8 | b[1]);
        return true;
    }
    bool U32(uint32_t& v)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        v = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 |
            b[3];
        return true;
    }
    bool U64(uint64_t& v)
    {
        uint32_t high, low;
        if (!U32(high) || !U32(low))
            return false;
        v = static_cast<uint64_t>(high) << 32 | low;
        return true;
    }
    bool Bytes(void* out, size_t count)
    {
        if (count > m_Length - m_Position)
            return false;
        if (count > 0)
            std::memcpy(out, m_Data + m_Position, count);
        m_Position += count;
        return true;
    }
    const uint8_t* Skip(size_t count)
    {
        if (count > m_Length - m_Position)
            return nullptr;
        const uint8_t* at = m_Data + m_Position;
        m_Position += count;
        return at;
    }
    size_t Left() const { return m_Length - m_Position; }

private:
    const uint8_t* m_Data;
    size_t m_Length;
    size_t m_Position = 0;
};

class Writer
{
public:
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v >> 8));
        U8(static_cast<uint8_t>(v));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v >> 16));
        U16(static_cast<uint16_t>(v));
    }
    void U64(uint64_t v)
    {
        U32(static_cast<uint32_t>(v >> 32));
        U32(static_cast<uint32_t>(v));
    }
    void Bytes(const void* data, size_t count)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
    }
    std::vector<uint8_t> bytes;
};

uint64_t AddressKey(const SystemAddress& a)
{
    return static_cast<uint64_t>(a.binaryAddress) << 16 | a.port;
}

// The remote clock minus the local one. A peer's clock is whatever it sends, so the
// difference wraps instead of overflowing.
int64_t ClockDifference(uint64_t remote, uint64_t local)
{
    return static_cast<int64_t>(remote - local);
}

sockaddr_in ToSockaddr(const SystemAddress& a)
{
    sockaddr_in s;
    std::memset(&s, 0, sizeof(s));
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = a.binaryAddress;
    s.sin_port = htons(a.port);
    return s;
}

bool ResolveHost(const char* host, uint32_t& out)
{
    char ip[65];
    in_addr address;
    if (!DomainNameToIP(host, ip) || inet_pton(AF_INET, ip, &address) != 1)
        return false;
    out = address.s_addr;
    return true;
}

bool IsReliable(uint8_t reliability)
{
    return reliability == RELIABLE || reliability == RELIABLE_ORDERED;
}

struct PacketStorage : Packet
{
    std::vector<uint8_t> bytes;
};

struct OutMessage
{
    uint8_t reliability = UNRELIABLE;
    uint8_t channel = 0;
    bool internal = false;
    bool split = false;
    uint32_t reliableNumber = 0;
    uint32_t index = 0; // sequence or order index
    uint16_t splitID = 0;
    uint16_t splitIndex = 0;
    uint16_t splitCount = 0;
    std::vector<uint8_t> payload;
    RakNetTime lastSend = 0;
    uint32_t sends = 0;

    size_t WireSize() const { return 2 + 4 + 4 + 6 + 2 + payload.size(); }
    void WriteTo(Writer& w) const
    {
        w.U8(static_cast<uint8_t>(reliability | (split ? kFlagSplit : 0) | (internal ? kFlagInternal : 0)));
        w.U8(channel);
        if (IsReliable(reliability))
            w.U32(reliableNumber);
        if (reliability != UNRELIABLE)
            w.U32(index);
        if (split) {
            w.U16(splitID);
            w.U16(splitIndex);
            w.U16(splitCount);
        }
        w.U16(static_cast<uint16_t>(payload.size()));
        w.Bytes(payload.data(), payload.size());
    }
};

struct SplitAssembly
{
    uint16_t count = 0;
    uint16_t received = 0;
    uint8_t reliability = RELIABLE;
    uint8_t channel = 0;
    bool internal = false;
    uint32_t index = 0;
    size_t bytes = 0;
    std::vector<std::vector<uint8_t>> parts;
    std::vector<bool> have;
};

struct HeldMessage
{
    std::vector<uint8_t> payload;
};

struct Connection
{
    enum State
    {
        kConnecting,
        kConnected,
        kClosing,
    };
    State state = kConnecting;
    SystemAddress address;
    RakNetGUID guid;
    SystemAddress externalAddress;
    bool incoming = false;

    std::vector<uint8_t> password;
    uint32_t attemptsLeft = 0;
    uint32_t attemptInterval = 500;
    RakNetTime nextAttempt = 0;

    RakNetTime timeout = kDefaultTimeout;
    RakNetTime lastReceive = 0;
    RakNetTime lastSend = 0;
    RakNetTime lastOccasionalPing = 0;
    RakNetTime closeDeadline = 0;
    int64_t clockOffset = 0; // the remote clock minus the local one
    int32_t lastPing = -1;
    int32_t averagePing = -1;

    uint32_t nextReliable = 0;
    uint32_t nextOrder[kNumberOfOrderedStreams] = {};
    uint32_t nextSequence[kNumberOfOrderedStreams] = {};
    uint16_t nextSplitID = 0;
    std::deque<OutMessage> queue;
    std::map<uint32_t, OutMessage> unacked;
    std::vector<uint32_t> acksToSend;

    uint32_t receivedBelow = 0;
    std::set<uint32_t> receivedAbove;
    uint32_t expectedOrder[kNumberOfOrderedStreams] = {};
    std::map<uint32_t, HeldMessage> heldOrdered[kNumberOfOrderedStreams];
    size_t heldBytes = 0;
    bool anySequence[kNumberOfOrderedStreams] = {};
    uint32_t highestSequence[kNumberOfOrderedStreams] = {};
    std::map<uint16_t, SplitAssembly> splits;
    size_t splitBytes = 0;
};

} // namespace

struct RakPeerInterface::Impl
{
    RakPeerInterface* owner = nullptr;
    mutable std::mutex mutex;
    int socket = -1;
    int wake = -1;
    std::thread thread;
    std::atomic<bool> running{false};
    int32_t sleepTime = 10;

    RakNetGUID guid;
    SystemAddress internalAddress;
    uint16_t maxConnections = 0;
    uint16_t maxIncoming = 0;
    std::vector<uint8_t> incomingPassword;
    bool occasionalPing = false;
    RakNetTime defaultTimeout = kDefaultTimeout;
    bool reportedModified = false;
    uint32_t datagramSerial = 0;
    std::function<bool(uint32_t, const uint8_t*, size_t)> filter;

    std::map<uint64_t, Connection> connections;
    // Unconnected pings sent and not answered yet: address -> times of the first and the
    // last sent. Only their pongs
    // are taken, so that nobody can fill the packet queue with pongs nobody asked for.
    std::map<uint64_t, std::pair<RakNetTime, RakNetTime>> pingsSent;
    std::deque<PacketStorage*> incoming;
    std::map<std::string, RPCFunction> calls;
    std::vector<PluginInterface2*> plugins;
    std::string rpcError;

    // Everything below runs with the mutex held.
    void QueuePacket(const SystemAddress& from, const RakNetGUID& fromGuid, const uint8_t* data, size_t length)
    {
        PacketStorage* packet = new PacketStorage();
        packet->bytes.assign(data, data + length);
        packet->systemAddress = from;
        packet->guid = fromGuid;
        packet->length = static_cast<uint32_t>(length);
        packet->bitSize = static_cast<uint32_t>(length * 8);
        packet->data = packet->bytes.data();
        incoming.push_back(packet);
    }
    void QueueEvent(const SystemAddress& from, const RakNetGUID& fromGuid, uint8_t id)
    {
        QueuePacket(from, fromGuid, &id, 1);
    }

    void SendRaw(const SystemAddress& to, std::vector<uint8_t>& datagram)
    {
        SealDatagram(datagram.data(), datagram.size());
        const uint32_t serial = datagramSerial++;
        if (filter && filter(serial, datagram.data(), datagram.size()))
            return;
        if (socket < 0)
            return;
        const sockaddr_in target = ToSockaddr(to);
        (void)sendto(socket, datagram.data(), datagram.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&target),
                     sizeof(target));
    }
    static Writer Header(uint8_t kind)
    {
        Writer w;
        w.U8(kMagic0);
        w.U8(kMagic1);
        w.U8(kVersion);
        w.U8(kind);
        w.U32(0);
        return w;
    }

    void SendConnectRequest(Connection& c, RakNetTime now)
    {
        Writer w = Header(kConnectRequest);
        w.U64(guid.g);
        w.U64(now);
        w.U8(static_cast<uint8_t>(c.password.size()));
        w.Bytes(c.password.data(), c.password.size());
        SendRaw(c.address, w.bytes);
    }
    void SendConnectReply(const SystemAddress& to, uint8_t result, RakNetTime echo, RakNetTime now)
    {
        Writer w = Header(kConnectReply);
        w.U8(result);
        w.U64(guid.g);
        w.U64(echo);
        w.U64(now);
        w.Bytes(&to.binaryAddress, 4);
        w.U16(to.port);
        SendRaw(to, w.bytes);
    }

    uint16_t IncomingCount() const
    {
        uint16_t count = 0;
        for (const auto& entry : connections)
            count += entry.second.incoming && entry.second.state != Connection::kConnecting ? 1 : 0;
        return count;
    }

    // Splits a payload into messages on the connection's queue.
    void Enqueue(Connection& c, const uint8_t* data, size_t length, uint8_t reliability, uint8_t channel, bool internal)
    {
        if (channel >= kNumberOfOrderedStreams)
            channel = 0;
        const bool split = length > kFragmentSize;
        if (split && reliability != RELIABLE_ORDERED)
            reliability = RELIABLE; // fragments must all arrive
        uint32_t index = 0;
        if (reliability == RELIABLE_ORDERED)
            index = c.nextOrder[channel]++;
        else if (reliability == UNRELIABLE_SEQUENCED)
            index = c.nextSequence[channel]++;
        const size_t count = split ? (length + kFragmentSize - 1) / kFragmentSize : 1;
        const uint16_t splitID = split ? c.nextSplitID++ : 0;
        for (size_t i = 0; i < count; ++i) {
            OutMessage m;
            m.reliability = reliability;
            m.channel = channel;
            m.internal = internal;
            m.index = index;
            m.split = split;
            m.splitID = splitID;
            m.splitIndex = static_cast<uint16_t>(i);
            m.splitCount = static_cast<uint16_t>(count);
            const size_t begin = i * kFragmentSize;
            const size_t end = std::min(length, begin + kFragmentSize);
            m.payload.assign(data + begin, data + end);
            c.queue.push_back(std::move(m));
        }
    }

    void EnqueueInternal(Connection& c, uint8_t kind, uint64_t a, uint64_t b, uint8_t reliability)
    {
        Writer w;
        w.U8(kind);
        if (kind == kInternalPing) {
            w.U64(a);
        } else if (kind == kInternalPong) {
            w.U64(a);
            w.U64(b);
        }
        Enqueue(c, w.bytes.data(), w.bytes.size(), reliability, 0, true);
    }

    // Sends the queue, resends and acknowledgements of one connection.
    void Flush(Connection& c, RakNetTime now)
    {
        if (!c.acksToSend.empty()) {
            size_t at = 0;
            while (at < c.acksToSend.size()) {
                Writer w = Header(kAck);
                const size_t count = std::min<size_t>(c.acksToSend.size() - at, (kMaxDatagram - 16) / 4);
                w.U16(static_cast<uint16_t>(count));
                for (size_t i = 0; i < count; ++i)
                    w.U32(c.acksToSend[at + i]);
                at += count;
                SendRaw(c.address, w.bytes);
            }
            c.acksToSend.clear();
        }
        Writer datagram = Header(kData);
        auto flushDatagram = [&]() {
            if (datagram.bytes.size() > kHeaderSize) {
                SendRaw(c.address, datagram.bytes);
                c.lastSend = now;
            }
            datagram = Header(kData);
        };
        auto add = [&](const OutMessage& m) {
            if (datagram.bytes.size() + m.WireSize() > kMaxDatagram)
                flushDatagram();
            m.WriteTo(datagram);
        };
        const RakNetTime rto =
            c.averagePing < 0 ? 100 : std::clamp<RakNetTime>(static_cast<RakNetTime>(c.averagePing) * 3 + 20, 40, 1000);
        for (auto& entry : c.unacked) {
            OutMessage& m = entry.second;
            if (now - m.lastSend >= rto) {
                m.lastSend = now;
                ++m.sends;
                add(m);
            }
        }
        while (!c.queue.empty() && c.unacked.size() < kSendWindow) {
            OutMessage m = std::move(c.queue.front());
            c.queue.pop_front();
            m.lastSend = now;
            m.sends = 1;
            if (IsReliable(m.reliability)) {
                m.reliableNumber = c.nextReliable++;
                add(m);
                c.unacked.emplace(m.reliableNumber, std::move(m));
            } else {
                add(m);
            }
        }
        flushDatagram();
    }

    void RemoveConnection(uint64_t key) { connections.erase(key); }

    void Update(RakNetTime now)
    {
        for (auto it = connections.begin(); it != connections.end();) {
            Connection& c = it->second;
            if (c.state == Connection::kConnecting) {
                if (now >= c.nextAttempt) {
                    if (c.attemptsLeft == 0) {
                        QueueEvent(c.address, UNASSIGNED_RAKNET_GUID, ID_CONNECTION_ATTEMPT_FAILED);
                        it = connections.erase(it);
                        continue;
                    }
                    --c.attemptsLeft;
                    c.nextAttempt = now + c.attemptInterval;
                    SendConnectRequest(c, now);
                }
                ++it;
                continue;
            }
            if (now - c.lastReceive > c.timeout) {
                if (c.state == Connection::kConnected)
                    QueueEvent(c.address, c.guid, ID_CONNECTION_LOST);
                it = connections.erase(it);
                continue;
            }
            if (c.state == Connection::kClosing && ((c.unacked.empty() && c.queue.empty()) || now >= c.closeDeadline)) {
                it = connections.erase(it);
                continue;
            }
            // Keep-alives, often enough that a quiet connection is not taken as lost.
            const RakNetTime keepAlive = std::clamp<RakNetTime>(c.timeout / 4, 10, 1000);
            if (now - c.lastSend >= keepAlive || (occasionalPing && now - c.lastOccasionalPing >= 2000)) {
                c.lastOccasionalPing = now;
                EnqueueInternal(c, kInternalPing, now, 0, UNRELIABLE);
            }
            Flush(c, now);
            ++it;
        }
    }

    void Deliver(Connection& c, std::vector<uint8_t>& payload, bool internal, RakNetTime now)
    {
        if (internal) {
            Reader r(payload.data(), payload.size());
            uint8_t kind = 0;
            if (!r.U8(kind))
                return;
            uint64_t a = 0, b = 0;
            if (kind == kInternalPing && r.U64(a)) {
                EnqueueInternal(c, kInternalPong, a, now, UNRELIABLE);
            } else if (kind == kInternalPong && r.U64(a) && r.U64(b) && a <= now) {
                const int32_t rtt = static_cast<int32_t>(std::min<RakNetTime>(now - a, 1000000));
                c.lastPing = rtt;
                c.averagePing = c.averagePing < 0 ? rtt : (c.averagePing * 7 + rtt) / 8;
                c.clockOffset = ClockDifference(b, a + static_cast<uint64_t>(rtt / 2));
            } else if (kind == kInternalDisconnect && c.state == Connection::kConnected) {
                QueueEvent(c.address, c.guid, ID_DISCONNECTION_NOTIFICATION);
                c.state = Connection::kClosing;
                c.closeDeadline = now; // ends once the acknowledgement is out
                c.queue.clear();
                c.unacked.clear();
            }
            return;
        }
        if (c.state != Connection::kConnected || payload.empty())
            return;
        // Timestamps arrive in the local clock.
        if (payload[0] == ID_TIMESTAMP && payload.size() >= 9) {
            Reader r(payload.data() + 1, 8);
            uint64_t remote = 0;
            r.U64(remote);
            const uint64_t local = remote - static_cast<uint64_t>(c.clockOffset);
            for (int i = 0; i < 8; ++i)
                payload[1 + i] = static_cast<uint8_t>(local >> (56 - 8 * i));
        }
        QueuePacket(c.address, c.guid, payload.data(), payload.size());
    }

    // Whether a complete message of length bytes may be taken: one that would wait for the
    // order index must fit the bytes the sender may have held, on all channels together.
    static bool MayHold(const Connection& c, uint8_t reliability, uint8_t channel, uint32_t index, size_t length)
    {
        return reliability != RELIABLE_ORDERED || static_cast<int32_t>(index - c.expectedOrder[channel]) <= 0 ||
               c.heldBytes + length <= kMaxHeldBytes;
    }

    // After a complete (reassembled) message: sequencing and ordering.
    void Arrange(Connection& c, std::vector<uint8_t>& payload, uint8_t reliability, uint8_t channel, uint32_t index,
                 bool internal, RakNetTime now)
    {
        if (reliability == UNRELIABLE_SEQUENCED) {
            if (c.anySequence[channel] && static_cast<int32_t>(index - c.highestSequence[channel]) <= 0)
                return;
            c.anySequence[channel] = true;
            c.highestSequence[channel] = index;
        } else if (reliability == RELIABLE_ORDERED) {
            if (index != c.expectedOrder[channel]) {
                if (static_cast<int32_t>(index - c.expectedOrder[channel]) > 0 &&
                    c.heldOrdered[channel].count(index) == 0) {
                    c.heldBytes += payload.size();
                    c.heldOrdered[channel][index].payload = std::move(payload);
                }
                return;
            }
            Deliver(c, payload, internal, now);
            ++c.expectedOrder[channel];
            auto& held = c.heldOrdered[channel];
            for (auto it = held.find(c.expectedOrder[channel]); it != held.end();
                 it = held.find(c.expectedOrder[channel])) {
                std::vector<uint8_t> next = std::move(it->second.payload);
                held.erase(it);
                c.heldBytes -= next.size();
                Deliver(c, next, false, now);
                ++c.expectedOrder[channel];
            }
            return;
        }
        Deliver(c, payload, internal, now);
    }

    void HandleData(Connection& c, Reader& r, RakNetTime now)
    {
        while (r.Left() > 0) {
            uint8_t flags = 0, channel = 0;
            uint32_t number = 0, index = 0;
            uint16_t splitID = 0, splitIndex = 0, splitCount = 0, length = 0;
            if (!r.U8(flags) || !r.U8(channel) || (flags & 0xF0) != 0 || channel >= kNumberOfOrderedStreams)
                return;
            const uint8_t reliability = flags & 0x3;
            const bool split = (flags & kFlagSplit) != 0;
            const bool internal = (flags & kFlagInternal) != 0;
            if (IsReliable(reliability) && !r.U32(number))
                return;
            if (reliability != UNRELIABLE && !r.U32(index))
                return;
            if (split && (!r.U16(splitID) || !r.U16(splitIndex) || !r.U16(splitCount)))
                return;
            if (!r.U16(length))
                return;
            const uint8_t* bytes = r.Skip(length);
            if (bytes == nullptr)
                return;
            if (split && (!IsReliable(reliability) || splitCount < 2 || splitCount > kMaxSplitCount ||
                          splitIndex >= splitCount || internal))
                continue;
            if (reliability == RELIABLE_ORDERED &&
                static_cast<uint32_t>(index - c.expectedOrder[channel]) >= kMaxHeldOrdered &&
                static_cast<int32_t>(index - c.expectedOrder[channel]) > 0)
                continue; // too far ahead: not acknowledged, it comes again
            if (!split && !MayHold(c, reliability, channel, index, length))
                continue; // no room to hold it: it comes again
            if (IsReliable(reliability)) {
                const uint32_t ahead = number - c.receivedBelow;
                if (ahead >= kReceiveWindow) {
                    // Already received long ago (a late copy), or far beyond the window.
                    if (static_cast<int32_t>(ahead) < 0)
                        c.acksToSend.push_back(number);
                    continue;
                }
                if (c.receivedAbove.count(number) != 0) {
                    c.acksToSend.push_back(number); // a copy: the acknowledgement was lost
                    continue;
                }
                if (split) {
                    auto found = c.splits.find(splitID);
                    if (found == c.splits.end()) {
                        if (c.splits.size() >= kMaxSplitsPerSender)
                            continue;
                    } else if (found->second.count != splitCount) {
                        continue;
                    }
                    if (c.splitBytes + length > kMaxSplitBytesPerSender)
                        continue;
                    // The fragment that completes a message the held bytes have no room for
                    // is not taken: it comes again, by when the order may have reached it.
                    if (found != c.splits.end()) {
                        const SplitAssembly& a = found->second;
                        if (!a.have[splitIndex] && a.received + 1 == a.count &&
                            !MayHold(c, a.reliability, a.channel, a.index, a.bytes + length))
                            continue;
                    }
                }
                c.acksToSend.push_back(number);
                c.receivedAbove.insert(number);
                while (!c.receivedAbove.empty() && *c.receivedAbove.begin() == c.receivedBelow) {
                    c.receivedAbove.erase(c.receivedAbove.begin());
                    ++c.receivedBelow;
                }
            }
            std::vector<uint8_t> payload(bytes, bytes + length);
            if (split) {
                SplitAssembly& a = c.splits[splitID];
                if (a.count == 0) {
                    a.count = splitCount;
                    a.reliability = reliability;
                    a.channel = channel;
                    a.index = index;
                    a.parts.resize(splitCount);
                    a.have.assign(splitCount, false);
                }
                if (a.have[splitIndex])
                    continue;
                a.have[splitIndex] = true;
                a.bytes += length;
                c.splitBytes += length;
                a.parts[splitIndex] = std::move(payload);
                if (++a.received < a.count)
                    continue;
                std::vector<uint8_t> whole;
                whole.reserve(a.bytes);
                for (const std::vector<uint8_t>& part : a.parts)
                    whole.insert(whole.end(), part.begin(), part.end());
                const uint8_t wholeReliability = a.reliability;
                const uint8_t wholeChannel = a.channel;
                const uint32_t wholeIndex = a.index;
                c.splitBytes -= a.bytes;
                c.splits.erase(splitID);
                Arrange(c, whole, wholeReliability, wholeChannel, wholeIndex, false, now);
                continue;
            }
            Arrange(c, payload, reliability, channel, index, internal, now);
        }
    }

    void HandleDatagram(const uint8_t* data, size_t length, const SystemAddress& sender, RakNetTime now)
    {
        if (length < kHeaderSize || length > kReceiveBuffer || data[0] != kMagic0 || data[1] != kMagic1 ||
            data[2] != kVersion)
            return;
        const uint32_t stated = static_cast<uint32_t>(data[4]) << 24 | static_cast<uint32_t>(data[5]) << 16 |
                                static_cast<uint32_t>(data[6]) << 8 | data[7];
        const uint32_t computed = static_cast<uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), data + kHeaderSize, static_cast<uInt>(length - kHeaderSize)));
        auto found = connections.find(AddressKey(sender));
        if (stated != computed) {
            if (!reportedModified) {
                reportedModified = true;
                QueueEvent(sender, found != connections.end() ? found->second.guid : UNASSIGNED_RAKNET_GUID,
                           ID_MODIFIED_PACKET);
            }
            return;
        }
        Reader r(data + kHeaderSize, length - kHeaderSize);
        switch (data[3]) {
        case kConnectRequest: {
            uint64_t remoteGuid = 0, remoteTime = 0;
            uint8_t passwordLength = 0;
            std::vector<uint8_t> password;
            if (!r.U64(remoteGuid) || !r.U64(remoteTime) || !r.U8(passwordLength))
                return;
            password.resize(passwordLength);
            if (!r.Bytes(password.data(), passwordLength) || remoteGuid == UINT64_MAX)
                return;
            if (found != connections.end()) {
                Connection& c = found->second;
                if (c.state == Connection::kConnected && c.incoming && c.guid.g == remoteGuid)
                    SendConnectReply(sender, 0, remoteTime, now); // our reply was lost
                else
                    SendConnectReply(sender, ID_ALREADY_CONNECTED, remoteTime, now);
                return;
            }
            if (password != incomingPassword) {
                SendConnectReply(sender, ID_INVALID_PASSWORD, remoteTime, now);
                return;
            }
            if (IncomingCount() >= maxIncoming || connections.size() >= maxConnections) {
                SendConnectReply(sender, ID_NO_FREE_INCOMING_CONNECTIONS, remoteTime, now);
                return;
            }
            Connection& c = connections[AddressKey(sender)];
            c.state = Connection::kConnected;
            c.incoming = true;
            c.address = sender;
            c.guid.g = remoteGuid;
            c.timeout = defaultTimeout;
            c.lastReceive = now;
            c.lastSend = now;
            c.clockOffset = ClockDifference(remoteTime, now);
            QueueEvent(sender, c.guid, ID_NEW_INCOMING_CONNECTION);
            SendConnectReply(sender, 0, remoteTime, now);
            return;
        }
        case kConnectReply: {
            uint8_t result = 0;
            uint64_t remoteGuid = 0, echo = 0, remoteTime = 0;
            SystemAddress seen;
            if (!r.U8(result) || !r.U64(remoteGuid) || !r.U64(echo) || !r.U64(remoteTime) ||
                !r.Bytes(&seen.binaryAddress, 4) || !r.U16(seen.port))
                return;
            if (found == connections.end() || found->second.state != Connection::kConnecting)
                return;
            Connection& c = found->second;
            if (result != 0) {
                if (result == ID_ALREADY_CONNECTED || result == ID_NO_FREE_INCOMING_CONNECTIONS ||
                    result == ID_INVALID_PASSWORD || result == ID_CONNECTION_BANNED)
                    QueueEvent(sender, UNASSIGNED_RAKNET_GUID, result);
                else
                    QueueEvent(sender, UNASSIGNED_RAKNET_GUID, ID_CONNECTION_ATTEMPT_FAILED);
                connections.erase(found);
                return;
            }
            c.state = Connection::kConnected;
            c.guid.g = remoteGuid;
            c.externalAddress = seen;
            c.lastReceive = now;
            c.lastSend = now;
            if (echo <= now) {
                const int32_t rtt = static_cast<int32_t>(std::min<RakNetTime>(now - echo, 1000000));
                c.lastPing = c.averagePing = rtt;
                c.clockOffset = ClockDifference(remoteTime, echo + static_cast<uint64_t>(rtt / 2));
            }
            QueueEvent(sender, c.guid, ID_CONNECTION_REQUEST_ACCEPTED);
            return;
        }
        case kData:
            if (found == connections.end() || found->second.state == Connection::kConnecting)
                return;
            found->second.lastReceive = now;
            HandleData(found->second, r, now);
            if (found->second.state == Connection::kClosing && found->second.closeDeadline <= now)
                Flush(found->second, now); // the acknowledgement of the notice
            return;
        case kAck: {
            if (found == connections.end() || found->second.state == Connection::kConnecting)
                return;
            Connection& c = found->second;
            c.lastReceive = now;
            uint16_t count = 0;
            if (!r.U16(count))
                return;
            for (uint16_t i = 0; i < count; ++i) {
                uint32_t number = 0;
                if (!r.U32(number))
                    return;
                auto acked = c.unacked.find(number);
                if (acked == c.unacked.end())
                    continue;
                if (acked->second.sends == 1 && acked->second.lastSend <= now) {
                    const int32_t rtt = static_cast<int32_t>(std::min<RakNetTime>(now - acked->second.lastSend, 1000));
                    c.averagePing = c.averagePing < 0 ? rtt : (c.averagePing * 7 + rtt) / 8;
                }
                c.unacked.erase(acked);
            }
            return;
        }
        case kUnconnectedPing: {
            uint64_t time = 0;
            uint8_t onlyAccepting = 0;
            if (!r.U64(time) || !r.U8(onlyAccepting))
                return;
            if (onlyAccepting != 0 && IncomingCount() >= maxIncoming)
                return;
            Writer w = Header(kUnconnectedPong);
            w.U64(time);
            w.U64(guid.g);
            SendRaw(sender, w.bytes);
            return;
        }
        case kUnconnectedPong: {
            uint64_t time = 0;
            RakNetGUID from;
            if (!r.U64(time) || !r.U64(from.g))
                return;
            auto asked = pingsSent.find(AddressKey(sender));
            if (asked == pingsSent.end() || time < asked->second.first || time > asked->second.second)
                return;
            pingsSent.erase(asked);
            Writer w;
            w.U8(ID_PONG);
            w.U64(time);
            QueuePacket(sender, from, w.bytes.data(), w.bytes.size());
            return;
        }
        default:
            return;
        }
    }

    void Run()
    {
        pthread_setname_np(pthread_self(), "VorlaRakPeer");
        std::vector<uint8_t> buffer(kReceiveBuffer + 1);
        while (running.load()) {
            pollfd fds[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
            (void)poll(fds, 2, std::max(1, sleepTime));
            if (fds[1].revents & POLLIN) {
                uint64_t value;
                (void)read(wake, &value, sizeof(value));
            }
            for (int i = 0; i < 256; ++i) {
                sockaddr_in from;
                socklen_t fromLength = sizeof(from);
                const ssize_t got = recvfrom(socket, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                             reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (got < 0)
                    break;
                if (fromLength < sizeof(from) || from.sin_family != AF_INET ||
                    static_cast<size_t>(got) > kReceiveBuffer)
                    continue; // not IPv4, or larger than any datagram of ours
                SystemAddress sender;
                sender.binaryAddress = from.sin_addr.s_addr;
                sender.port = ntohs(from.sin_port);
                std::lock_guard<std::mutex> lock(mutex);
                HandleDatagram(buffer.data(), static_cast<size_t>(got), sender, GetTime());
            }
            std::lock_guard<std::mutex> lock(mutex);
            Update(GetTime());
        }
    }

    void Wake()
    {
        if (wake >= 0) {
            const uint64_t one = 1;
            (void)write(wake, &one, sizeof(one));
        }
    }

    bool SendLocked(const uint8_t* data, size_t length, PacketReliability reliability, char orderingChannel,
                    const SystemAddress& target, bool broadcast)
    {
        if (!running.load() || data == nullptr || length == 0 || length > kMaxSplitCount * kFragmentSize ||
            reliability < UNRELIABLE || reliability > RELIABLE_ORDERED)
            return false;
        const uint8_t channel = static_cast<uint8_t>(orderingChannel);
        bool any = false;
        for (auto& entry : connections) {
            Connection& c = entry.second;
            if (c.state != Connection::kConnected)
                continue;
            if (broadcast ? c.address == target : c.address != target)
                continue;
            Enqueue(c, data, length, static_cast<uint8_t>(reliability), channel, false);
            any = true;
        }
        if (any)
            Wake();
        return any || (broadcast && running.load());
    }
};

void RakPeerInterface::SealDatagram(uint8_t* data, size_t length)
{
    if (length < kHeaderSize)
        return;
    const uint32_t crc =
        static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data + kHeaderSize, static_cast<uInt>(length - kHeaderSize)));
    data[4] = static_cast<uint8_t>(crc >> 24);
    data[5] = static_cast<uint8_t>(crc >> 16);
    data[6] = static_cast<uint8_t>(crc >> 8);
    data[7] = static_cast<uint8_t>(crc);
}

RakPeerInterface::RakPeerInterface() : m_Impl(std::make_unique<Impl>())
{
    m_Impl->owner = this;
    uint64_t value = 0;
    while (value == 0 || value == UINT64_MAX) {
        if (!PlatformGetRandomBytes(&value, sizeof(value)))
            value = GetTime() ^ reinterpret_cast<uintptr_t>(this);
    }
    m_Impl->guid.g = value;
}

RakPeerInterface::~RakPeerInterface()
{
    Shutdown(0);
    for (PluginInterface2* plugin : m_Impl->plugins)
        plugin->SetPeer(nullptr);
}

bool RakPeerInterface::Startup(uint16_t maxConnections, int32_t threadSleepTimer, const SocketDescriptor* descriptors,
                               uint32_t descriptorCount, int32_t)
{
    if (IsActive())
        return true;
    if (descriptors == nullptr || descriptorCount == 0 || maxConnections == 0)
        return false;
    sockaddr_in bindAddress;
    std::memset(&bindAddress, 0, sizeof(bindAddress));
    bindAddress.sin_family = AF_INET;
    bindAddress.sin_port = htons(descriptors[0].port);
    bindAddress.sin_addr.s_addr = htonl(INADDR_ANY);
    if (descriptors[0].hostAddress[0] != 0 &&
        inet_pton(AF_INET, descriptors[0].hostAddress, &bindAddress.sin_addr) != 1)
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (bind(fd, reinterpret_cast<sockaddr*>(&bindAddress), sizeof(bindAddress)) != 0) {
        close(fd);
        return false;
    }
    sockaddr_in bound;
    socklen_t boundLength = sizeof(bound);
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        close(fd);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->socket = fd;
    m_Impl->wake = wake;
    m_Impl->internalAddress.binaryAddress = bound.sin_addr.s_addr;
    m_Impl->internalAddress.port = ntohs(bound.sin_port);
    m_Impl->maxConnections = maxConnections;
    m_Impl->sleepTime = threadSleepTimer;
    m_Impl->reportedModified = false;
    m_Impl->running.store(true);
    m_Impl->thread = std::thread([impl = m_Impl.get()] { impl->Run(); });
    return true;
}

void RakPeerInterface::Shutdown(uint32_t blockDuration, uint8_t, PacketPriority)
{
    if (!IsActive())
        return;
    if (blockDuration > 0) {
        {
            std::lock_guard<std::mutex> lock(m_Impl->mutex);
            const RakNetTime now = GetTime();
            for (auto& entry : m_Impl->connections) {
                Connection& c = entry.second;
                if (c.state == Connection::kConnected) {
                    m_Impl->EnqueueInternal(c, kInternalDisconnect, 0, 0, RELIABLE);
                    c.state = Connection::kClosing;
                    c.closeDeadline = now + blockDuration;
                }
            }
            m_Impl->Wake();
        }
        const RakNetTime end = GetTime() + blockDuration;
        while (GetTime() < end) {
            {
                std::lock_guard<std::mutex> lock(m_Impl->mutex);
                if (m_Impl->connections.empty())
                    break;
            }
            RakSleep(1);
        }
    }
    m_Impl->running.store(false);
    m_Impl->Wake();
    if (m_Impl->thread.joinable())
        m_Impl->thread.join();
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    close(m_Impl->socket);
    close(m_Impl->wake);
    m_Impl->socket = -1;
    m_Impl->wake = -1;
    m_Impl->connections.clear();
    for (PacketStorage* packet : m_Impl->incoming)
        delete packet;
    m_Impl->incoming.clear();
    m_Impl->internalAddress = UNASSIGNED_SYSTEM_ADDRESS;
}

bool RakPeerInterface::IsActive() const
{
    return m_Impl->running.load();
}

bool RakPeerInterface::Connect(const char* host, uint16_t port, const char* passwordData, int32_t passwordLength,
                               uint32_t, uint32_t attempts, uint32_t interval, RakNetTime timeoutTime)
{
    SystemAddress target;
    target.port = port;
    if (!IsActive() || port == 0 || !ResolveHost(host, target.binaryAddress) || passwordLength > 255)
        return false;
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    auto found = m_Impl->connections.find(AddressKey(target));
    if (found != m_Impl->connections.end()) {
        if (found->second.state != Connection::kConnected)
            return false;
        m_Impl->QueueEvent(target, found->second.guid, ID_ALREADY_CONNECTED);
        return true;
    }
    if (m_Impl->connections.size() >= m_Impl->maxConnections)
        return false;
    Connection& c = m_Impl->connections[AddressKey(target)];
    c.address = target;
    c.state = Connection::kConnecting;
    if (passwordData != nullptr && passwordLength > 0)
        c.password.assign(passwordData, passwordData + passwordLength);
    c.attemptsLeft = attempts == 0 ? 1 : attempts;
    c.attemptInterval = interval == 0 ? 1 : interval;
    c.nextAttempt = 0;
    c.timeout = timeoutTime != 0 ? timeoutTime : m_Impl->defaultTimeout;
    m_Impl->Wake();
    return true;
}

void RakPeerInterface::CloseConnection(const SystemAddress& target, bool notify, uint8_t, PacketPriority)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    auto found = m_Impl->connections.find(AddressKey(target));
    if (found == m_Impl->connections.end())
        return;
    Connection& c = found->second;
    if (!notify || c.state != Connection::kConnected) {
        m_Impl->connections.erase(found);
        return;
    }
    m_Impl->EnqueueInternal(c, kInternalDisconnect, 0, 0, RELIABLE);
    c.state = Connection::kClosing;
    c.closeDeadline = GetTime() + kCloseLinger;
    m_Impl->Wake();
}

bool RakPeerInterface::IsConnected(const SystemAddress& target, bool includeInProgress, bool flagForDisconnect) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    auto found = m_Impl->connections.find(AddressKey(target));
    if (found == m_Impl->connections.end())
        return false;
    switch (found->second.state) {
    case Connection::kConnected:
        return true;
    case Connection::kConnecting:
        return includeInProgress;
    default:
        return flagForDisconnect;
    }
}

uint16_t RakPeerInterface::NumberOfConnections() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    uint16_t count = 0;
    for (const auto& entry : m_Impl->connections)
        count += entry.second.state == Connection::kConnected ? 1 : 0;
    return count;
}

uint16_t RakPeerInterface::GetMaximumNumberOfPeers() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->maxConnections;
}

void RakPeerInterface::SetMaximumIncomingConnections(uint16_t count)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->maxIncoming = count;
}

uint16_t RakPeerInterface::GetMaximumIncomingConnections() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->maxIncoming;
}

bool RakPeerInterface::Send(const BitStream* stream, PacketPriority priority, PacketReliability reliability,
                            char orderingChannel, const SystemAddress& target, bool broadcast)
{
    if (stream == nullptr)
        return false;
    return Send(reinterpret_cast<const char*>(stream->GetData()), stream->GetNumberOfBytesUsed(), priority, reliability,
                orderingChannel, target, broadcast);
}

bool RakPeerInterface::Send(const char* data, uint32_t length, PacketPriority, PacketReliability reliability,
                            char orderingChannel, const SystemAddress& target, bool broadcast)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->SendLocked(reinterpret_cast<const uint8_t*>(data), length, reliability, orderingChannel, target,
                              broadcast);
}

Packet* RakPeerInterface::Receive()
{
    return ReceiveInternal(true);
}

Packet* RakPeerInterface::ReceiveIgnoreRPC()
{
    return ReceiveInternal(false);
}

Packet* RakPeerInterface::ReceiveInternal(bool runCalls)
{
    std::vector<PluginInterface2*> plugins;
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        plugins = m_Impl->plugins;
    }
    for (PluginInterface2* plugin : plugins)
        plugin->Update();
    for (;;) {
        PacketStorage* packet = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Impl->mutex);
            if (m_Impl->incoming.empty())
                return nullptr;
            packet = m_Impl->incoming.front();
            m_Impl->incoming.pop_front();
        }
        bool taken = false;
        for (PluginInterface2* plugin : plugins) {
            const PluginReceiveResult result = plugin->OnReceive(packet);
            if (result == RR_STOP_PROCESSING_AND_DEALLOCATE) {
                DeallocatePacket(packet);
                taken = true;
                break;
            }
            if (result == RR_STOP_PROCESSING) {
                taken = true;
                break;
            }
        }
        if (taken)
            continue;
        const bool isCall = packet->length > 0 &&
                            (packet->data[0] == ID_RPC ||
                             (packet->data[0] == ID_TIMESTAMP && packet->length > 9 && packet->data[9] == ID_RPC));
        if (runCalls && isCall) {
            HandleRPCPacket(reinterpret_cast<const char*>(packet->data), packet->length, packet->systemAddress);
            DeallocatePacket(packet);
            continue;
        }
        return packet;
    }
}

void RakPeerInterface::DeallocatePacket(Packet* packet)
{
    delete static_cast<PacketStorage*>(packet);
}

Packet* RakPeerInterface::AllocatePacket(uint32_t length)
{
    PacketStorage* packet = new PacketStorage();
    packet->bytes.assign(length, 0);
    packet->length = length;
    packet->bitSize = length * 8;
    packet->data = packet->bytes.data();
    return packet;
}

void RakPeerInterface::PushBackPacket(Packet* packet, bool pushAtHead)
{
    if (packet == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    PacketStorage* storage = static_cast<PacketStorage*>(packet);
    if (pushAtHead)
        m_Impl->incoming.push_front(storage);
    else
        m_Impl->incoming.push_back(storage);
}

void RakPeerInterface::RegisterAsRemoteProcedureCall(const char* uniqueID, RPCFunction function)
{
    if (uniqueID == nullptr || function == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->calls[uniqueID] = function;
}

void RakPeerInterface::UnregisterAsRemoteProcedureCall(const char* uniqueID)
{
    if (uniqueID == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->calls.erase(uniqueID);
}

namespace {
constexpr uint32_t kMaxCallName = 256;

void WriteCall(BitStream& out, const char* uniqueID, const char* data, uint32_t bitLength,
               const RakNetTime* includedTimestamp)
{
    if (includedTimestamp != nullptr) {
        out.Write(static_cast<uint8_t>(ID_TIMESTAMP));
        out.Write(static_cast<uint64_t>(*includedTimestamp));
    }
    out.Write(static_cast<uint8_t>(ID_RPC));
    StringCompressor::Instance()->EncodeString(uniqueID, kMaxCallName, &out);
    out.Write(bitLength);
    if (data != nullptr && bitLength > 0)
        out.WriteBits(reinterpret_cast<const uint8_t*>(data), bitLength, false);
}
} // namespace

bool RakPeerInterface::RPC(const char* uniqueID, const char* data, uint32_t bitLength, PacketPriority priority,
                           PacketReliability reliability, char orderingChannel, const SystemAddress& target,
                           bool broadcast, const RakNetTime* includedTimestamp)
{
    if (uniqueID == nullptr || std::strlen(uniqueID) >= kMaxCallName || (data == nullptr && bitLength > 0))
        return false;
    BitStream out;
    WriteCall(out, uniqueID, data, bitLength, includedTimestamp);
    return Send(&out, priority, reliability, orderingChannel, target, broadcast);
}

bool RakPeerInterface::RPC(const char* uniqueID, const char* data, uint32_t bitLength, PacketPriority priority,
                           PacketReliability reliability, char orderingChannel, const SystemAddress& proxy,
                           bool broadcast, const RakNetTime* includedTimestamp, uint8_t proxyHeader,
                           const SystemAddress& destination)
{
    if (uniqueID == nullptr || std::strlen(uniqueID) >= kMaxCallName || (data == nullptr && bitLength > 0))
        return false;
    BitStream out;
    out.Write(proxyHeader);
    const uint32_t inverted = ~destination.binaryAddress;
    out.Write(reinterpret_cast<const char*>(&inverted), 4);
    out.Write(destination.port);
    WriteCall(out, uniqueID, data, bitLength, includedTimestamp);
    return Send(&out, priority, reliability, orderingChannel, proxy, broadcast);
}

const char* RakPeerInterface::HandleRPCPacket(const char* data, uint32_t length, const SystemAddress& sender)
{
    BitStream in(reinterpret_cast<const uint8_t*>(data), data != nullptr ? length : 0);
    uint8_t id = 0;
    RakNetTime timestamp = 0;
    if (!in.Read(id))
        return "Remote procedure call packet is empty";
    if (id == ID_TIMESTAMP && (!in.Read(timestamp) || !in.Read(id)))
        return "Remote procedure call packet has a truncated timestamp";
    if (id != ID_RPC)
        return "Packet is not a remote procedure call";
    std::string name;
    uint32_t bitLength = 0;
    if (!StringCompressor::Instance()->DecodeString(&name, kMaxCallName, &in) || !in.Read(bitLength) ||
        bitLength > in.GetNumberOfUnreadBits())
        return "Remote procedure call packet is malformed";
    std::vector<uint8_t> bits((bitLength + 7) / 8 + 1, 0);
    in.ReadBits(bits.data(), bitLength, false);
    RPCFunction function = nullptr;
    RakNetGUID senderGuid;
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        auto found = m_Impl->calls.find(name);
        if (found == m_Impl->calls.end()) {
            m_Impl->rpcError = "Remote procedure call '" + name + "' is not registered";
            return m_Impl->rpcError.c_str();
        }
        function = found->second;
        auto connection = m_Impl->connections.find(AddressKey(sender));
        if (connection != m_Impl->connections.end())
            senderGuid = connection->second.guid;
    }
    RPCParameters parameters;
    parameters.input = bits.data();
    parameters.numberOfBitsOfData = bitLength;
    parameters.sender = sender;
    parameters.senderGuid = senderGuid;
    parameters.functionName = name.c_str();
    parameters.remoteTimestamp = timestamp;
    parameters.recipient = this;
    function(&parameters);
    return nullptr;
}

void RakPeerInterface::SetIncomingPassword(const char* passwordData, int32_t passwordLength)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->incomingPassword.clear();
    if (passwordData != nullptr && passwordLength > 0)
        m_Impl->incomingPassword.assign(passwordData, passwordData + std::min(passwordLength, 255));
}

void RakPeerInterface::GetIncomingPassword(char* passwordData, int32_t* passwordLength) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    if (passwordLength == nullptr)
        return;
    const int32_t count = std::min<int32_t>(*passwordLength, static_cast<int32_t>(m_Impl->incomingPassword.size()));
    if (passwordData != nullptr && count > 0)
        std::memcpy(passwordData, m_Impl->incomingPassword.data(), static_cast<size_t>(count));
    *passwordLength = passwordData != nullptr ? count : static_cast<int32_t>(m_Impl->incomingPassword.size());
}

void RakPeerInterface::DisableSecurity() {}

void RakPeerInterface::SetOccasionalPing(bool doPing)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->occasionalPing = doPing;
}

bool RakPeerInterface::Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections, uint32_t)
{
    SystemAddress target;
    target.port = port;
    if (!IsActive() || !ResolveHost(host, target.binaryAddress))
        return false;
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    const RakNetTime now = GetTime();
    if (m_Impl->pingsSent.size() >= 256)
        m_Impl->pingsSent.erase(m_Impl->pingsSent.begin());
    auto sent = m_Impl->pingsSent.find(AddressKey(target));
    if (sent == m_Impl->pingsSent.end())
        m_Impl->pingsSent.emplace(AddressKey(target), std::make_pair(now, now));
    else
        sent->second.second = now;
    Writer w = Impl::Header(kUnconnectedPing);
    w.U64(now);
    w.U8(onlyReplyOnAcceptingConnections ? 1 : 0);
    m_Impl->SendRaw(target, w.bytes);
    return true;
}

void RakPeerInterface::Ping(const SystemAddress& target)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    auto found = m_Impl->connections.find(AddressKey(target));
    if (found == m_Impl->connections.end() || found->second.state != Connection::kConnected)
        return;
    m_Impl->EnqueueInternal(found->second, kInternalPing, GetTime(), 0, UNRELIABLE);
    m_Impl->Wake();
}

int32_t RakPeerInterface::GetAveragePing(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    auto found = m_Impl->connections.find(AddressKey(target));
    return found == m_Impl->connections.end() ? -1 : found->second.averagePing;
}

int32_t RakPeerInterface::GetLastPing(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    auto found = m_Impl->connections.find(AddressKey(target));
    return found == m_Impl->connections.end() ? -1 : found->second.lastPing;
}

void RakPeerInterface::SetTimeoutTime(RakNetTime timeMS, const SystemAddress& target)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    if (target == UNASSIGNED_SYSTEM_ADDRESS) {
        m_Impl->defaultTimeout = timeMS;
        for (auto& entry : m_Impl->connections)
            entry.second.timeout = timeMS;
        return;
    }
    auto found = m_Impl->connections.find(AddressKey(target));
    if (found != m_Impl->connections.end())
        found->second.timeout = timeMS;
}

SystemAddress RakPeerInterface::GetInternalID(const SystemAddress&) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->internalAddress;
}

SystemAddress RakPeerInterface::GetExternalID(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    for (const auto& entry : m_Impl->connections) {
        const Connection& c = entry.second;
        if ((target == UNASSIGNED_SYSTEM_ADDRESS || c.address == target) &&
            c.externalAddress != UNASSIGNED_SYSTEM_ADDRESS)
            return c.externalAddress;
    }
    return m_Impl->internalAddress;
}

RakNetGUID RakPeerInterface::GetGuidFromSystemAddress(const SystemAddress& systemAddress) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    if (systemAddress == UNASSIGNED_SYSTEM_ADDRESS)
        return m_Impl->guid;
    auto found = m_Impl->connections.find(AddressKey(systemAddress));
    return found == m_Impl->connections.end() ? UNASSIGNED_RAKNET_GUID : found->second.guid;
}

SystemAddress RakPeerInterface::GetSystemAddressFromGuid(const RakNetGUID& guid) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    if (guid == m_Impl->guid)
        return m_Impl->internalAddress;
    for (const auto& entry : m_Impl->connections) {
        if (entry.second.guid == guid)
            return entry.second.address;
    }
    return UNASSIGNED_SYSTEM_ADDRESS;
}

void RakPeerInterface::AttachPlugin(PluginInterface2* plugin)
{
    if (plugin == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        if (std::find(m_Impl->plugins.begin(), m_Impl->plugins.end(), plugin) != m_Impl->plugins.end())
            return;
        m_Impl->plugins.push_back(plugin);
    }
    plugin->SetPeer(this);
    plugin->OnAttach();
}

void RakPeerInterface::DetachPlugin(PluginInterface2* plugin)
{
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        auto found = std::find(m_Impl->plugins.begin(), m_Impl->plugins.end(), plugin);
        if (found == m_Impl->plugins.end())
            return;
        m_Impl->plugins.erase(found);
    }
    plugin->OnDetach();
    plugin->SetPeer(nullptr);
}

void RakPeerInterface::SetOutgoingDatagramFilter(std::function<bool(uint32_t, const uint8_t*, size_t)> filter)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->filter = std::move(filter);
}

void RakPeerInterface::ProcessIncomingDatagram(const uint8_t* data, size_t length, const SystemAddress& sender)
{
    if (data == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->HandleDatagram(data, length, sender, GetTime());
}

RakPeerInterface* RakNetworkFactory::GetRakPeerInterface()
{
    return new RakPeerInterface();
}

void RakNetworkFactory::DestroyRakPeerInterface(RakPeerInterface* peer)
{
    delete peer;
}

} // namespace RakNet
