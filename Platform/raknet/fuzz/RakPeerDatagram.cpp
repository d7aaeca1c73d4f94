// Feeds arbitrary datagrams to a listening peer as if its connected client had sent them:
// the first input byte chooses whether the datagram gets a valid checksum (so that its
// body is parsed) or stays as it is. Received packets are drained through Receive, which
// runs remote calls; the registered call reads its arguments as the engine does (a view
// id, a text, an int). Nothing may crash, leak or grow without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/RakPeerInterface.h"
#include "Runtime/network/BitStream.h"
#include "Runtime/network/NetworkViewID.h"

namespace {

RakNet::RakPeerInterface* g_Server = nullptr;
RakNet::RakPeerInterface* g_Client = nullptr;
RakNet::SystemAddress g_From;

void ReadArguments(RakNet::RPCParameters* parameters)
{
    RakNet::BitStream bits(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    BitStream reader(&bits, true);
    NetworkViewID id;
    std::string text;
    int32_t value = 0;
    reader.Serializen(id);
    reader.Serialize(text);
    reader.Serializei(value);
}

// A connection request as the client would send it, so that data datagrams have a
// connected sender again after the fuzzer closed the connection.
void Reconnect()
{
    std::vector<uint8_t> request = {'V', 'K', 1, 1, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        request.push_back(static_cast<uint8_t>(uint64_t(42) >> (56 - 8 * i)));
    for (int i = 0; i < 8; ++i)
        request.push_back(0);
    request.push_back(0);
    RakNet::RakPeerInterface::SealDatagram(request.data(), request.size());
    g_Server->ProcessIncomingDatagram(request.data(), request.size(), g_From);
}

void Drain()
{
    while (RakNet::Packet* packet = g_Server->Receive())
        g_Server->DeallocatePacket(packet);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_Server = RakNet::RakNetworkFactory::GetRakPeerInterface();
    g_Client = RakNet::RakNetworkFactory::GetRakPeerInterface();
    RakNet::SocketDescriptor socket(0, "127.0.0.1");
    if (!g_Server->Startup(4, 5, &socket, 1) || !g_Client->Startup(1, 5, &socket, 1))
        std::abort();
    g_Server->SetMaximumIncomingConnections(4);
    g_Server->SetTimeoutTime(60000, RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    g_Server->RegisterAsRemoteProcedureCall("Fuzz", ReadArguments);
    g_From = g_Client->GetInternalID();
    g_Client->Connect("127.0.0.1", g_Server->GetInternalID().port, nullptr, 0, 0, 12, 50);
    const RakNet::RakNetTime end = RakNet::GetTime() + 5000;
    while (!g_Server->IsConnected(g_From) && RakNet::GetTime() < end)
        RakNet::RakSleep(1);
    if (!g_Server->IsConnected(g_From))
        std::abort();
    Drain();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<uint8_t> datagram(data + 1, data + size);
    if ((data[0] & 1) != 0)
        RakNet::RakPeerInterface::SealDatagram(datagram.data(), datagram.size());
    if (!g_Server->IsConnected(g_From))
        Reconnect();
    g_Server->ProcessIncomingDatagram(datagram.data(), datagram.size(), g_From);
    Drain();
    return 0;
}
