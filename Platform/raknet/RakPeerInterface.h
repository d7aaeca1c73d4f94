// A peer of the kit: one UDP socket over POSIX sockets, a receive thread "VorlaRakPeer"
// that reads datagrams, acknowledges and resends, and connections with unreliable
// sequenced, reliable and reliable ordered delivery on 32 ordering channels, large
// messages split and reassembled, connection hand-shake with password and player limit,
// keep-alive pings, time-outs, clock offsets (timestamps arrive in local time) and the
// remote-procedure-call registry.
//
// Every datagram is outside input: header and checksum are checked first, every length
// and count is bounded by the datagram, anything malformed is dropped; a failed checksum
// is reported once as ID_MODIFIED_PACKET.
//
// Lock: one mutex guards the connections, the received-packet queue, the settings and the
// call registry; plug-ins and call handlers run on the caller's thread, without it held.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/raknet/RakNetTypes.h"

namespace RakNet {

class BitStream;
class PluginInterface2;

class RakPeerInterface
{
public:
    RakPeerInterface();
    ~RakPeerInterface();
    RakPeerInterface(const RakPeerInterface&) = delete;
    RakPeerInterface& operator=(const RakPeerInterface&) = delete;

    // Binds the first descriptor and starts the receive thread, sleeping up to
    // threadSleepTimer ms between updates; true when already started.
    bool Startup(uint16_t maxConnections, int32_t threadSleepTimer, const SocketDescriptor* descriptors,
                 uint32_t descriptorCount, int32_t threadPriority = -99999);
    // Sends disconnection notices, waits up to blockDuration ms for them to be acknowledged,
    // then stops: connections, queued packets and the socket are gone.
    void Shutdown(uint32_t blockDuration, uint8_t orderingChannel = 0, PacketPriority priority = LOW_PRIORITY);
    bool IsActive() const;

    // Starts connecting: attempts requests timeBetweenAttemptsMS apart; the outcome comes as a
    // packet (14 accepted, 15 no answer, 16, 18, 22, 23 refused). timeoutTime 0: the peer's
    // time-out. False when not started, the host is no IPv4 address, no slot is free or an
    // attempt to the same system is in progress. Connecting to a connected system gives 16.
    bool Connect(const char* host, uint16_t port, const char* passwordData, int32_t passwordLength,
                 uint32_t connectionSocketIndex = 0, uint32_t sendConnectionAttemptCount = 12,
                 uint32_t timeBetweenSendConnectionAttemptsMS = 500, RakNetTime timeoutTime = 0);
    // With the notice the other side receives 19; without it the connection is simply
    // dropped. No packet is made here.
    void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification, uint8_t orderingChannel = 0,
                         PacketPriority priority = LOW_PRIORITY);
    bool IsConnected(const SystemAddress& target, bool includeInProgress = false, bool flagForDisconnect = false) const;
    uint16_t NumberOfConnections() const;
    uint16_t GetMaximumNumberOfPeers() const;
    void SetMaximumIncomingConnections(uint16_t count);
    uint16_t GetMaximumIncomingConnections() const;

    // To target, or with broadcast to every connected system but target. False when not
    // started, nothing to send, no such connection or the message is above the limit.
    bool Send(const BitStream* stream, PacketPriority priority, PacketReliability reliability, char orderingChannel,
              const SystemAddress& target, bool broadcast);
    bool Send(const char* data, uint32_t length, PacketPriority priority, PacketReliability reliability,
              char orderingChannel, const SystemAddress& target, bool broadcast);

    // The next packet; remote calls run here and do not come back.
    Packet* Receive();
    // The next packet; remote-call packets (11) come back to the caller.
    Packet* ReceiveIgnoreRPC();
    void DeallocatePacket(Packet* packet);
    // A packet of length bytes for PushBackPacket (plug-ins report their results with it).
    Packet* AllocatePacket(uint32_t length);
    // Queues a packet for Receive: at the head, it comes next.
    void PushBackPacket(Packet* packet, bool pushAtHead);

    void RegisterAsRemoteProcedureCall(const char* uniqueID, RPCFunction function);
    void UnregisterAsRemoteProcedureCall(const char* uniqueID);
    // A call: [27, time,] 11, the name, the bit length and the bits. includedTimestamp null:
    // no time.
    bool RPC(const char* uniqueID, const char* data, uint32_t bitLength, PacketPriority priority,
             PacketReliability reliability, char orderingChannel, const SystemAddress& target, bool broadcast,
             const RakNetTime* includedTimestamp);
    // The same call behind a relay header (proxyHeader, the destination's IPv4 address with
    // every bit inverted, its port), sent to the proxy.
    bool RPC(const char* uniqueID, const char* data, uint32_t bitLength, PacketPriority priority,
             PacketReliability reliability, char orderingChannel, const SystemAddress& proxy, bool broadcast,
             const RakNetTime* includedTimestamp, uint8_t proxyHeader, const SystemAddress& destination);
    // Runs the call packet data (with or without a timestamp) as if sender had sent it;
    // null when it ran, else why not.
    const char* HandleRPCPacket(const char* data, uint32_t length, const SystemAddress& sender);

    // At most 255 bytes; requests carrying another password are refused with 23.
    void SetIncomingPassword(const char* passwordData, int32_t passwordLength);
    void GetIncomingPassword(char* passwordData, int32_t* passwordLength) const;
    void DisableSecurity();
    // Pings connected systems every few seconds (keep-alives run anyway).
    void SetOccasionalPing(bool doPing);
    // An unconnected ping; the answer is a packet 28 holding the time it was sent.
    bool Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections,
              uint32_t connectionSocketIndex = 0);
    // A connected ping; it updates the round-trip times.
    void Ping(const SystemAddress& target);
    int32_t GetAveragePing(const SystemAddress& target) const;
    int32_t GetLastPing(const SystemAddress& target) const;
    // Silence longer than this ends a connection with 20. UNASSIGNED_SYSTEM_ADDRESS: the
    // default of new connections and every existing one.
    void SetTimeoutTime(RakNetTime timeMS, const SystemAddress& target);

    // The bound address and port.
    SystemAddress GetInternalID(const SystemAddress& systemAddress = UNASSIGNED_SYSTEM_ADDRESS) const;
    // This peer's address as target sees it (as the first connection sees it when
    // unassigned); the internal one when unknown.
    SystemAddress GetExternalID(const SystemAddress& target) const;
    // Own GUID for the unassigned address, else the connection's; unassigned when none.
    RakNetGUID GetGuidFromSystemAddress(const SystemAddress& systemAddress) const;
    SystemAddress GetSystemAddressFromGuid(const RakNetGUID& guid) const;

    void AttachPlugin(PluginInterface2* plugin);
    void DetachPlugin(PluginInterface2* plugin);

    // The loss switch: called for every datagram about to go out with its serial number
    // (counted from 0 per peer); true drops it.
    void SetOutgoingDatagramFilter(std::function<bool(uint32_t serial, const uint8_t* data, size_t length)> filter);
    // What the receive thread does with one datagram read from sender; the fuzz target
    // feeds datagrams through it.
    void ProcessIncomingDatagram(const uint8_t* data, size_t length, const SystemAddress& sender);
    // Protocol numbers of a datagram, for tests that build their own: a header of 8 bytes
    // (2 magic bytes, version, kind, CRC-32 of the body) and a body.
    static void SealDatagram(uint8_t* data, size_t length);

private:
    struct Impl;
    Packet* ReceiveInternal(bool runCalls);
    std::unique_ptr<Impl> m_Impl;
};

// Makes and ends peers.
class RakNetworkFactory
{
public:
    static RakPeerInterface* GetRakPeerInterface();
    static void DestroyRakPeerInterface(RakPeerInterface* peer);
};

} // namespace RakNet
