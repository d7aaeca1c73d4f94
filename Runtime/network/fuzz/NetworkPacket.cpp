// Feeds arbitrary packets to the network manager's dispatch as the player loop does: the
// first input byte picks the receiving manager (a server that uses the relay proxy, or a
// client that connected to the server) and whether the packet seems to come from the
// proxy, the server or a stranger; the rest is the packet. Nothing may crash, leak or
// grow without bound: a server whose player table fills up is started anew.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Platform/raknet/RakPeerInterface.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"

namespace {

NetworkManager* g_Server = nullptr;
NetworkManager* g_Client = nullptr;
RakNet::SystemAddress g_Proxy, g_Stranger;

NetworkManager* NewManager()
{
    NetworkManager* manager = static_cast<NetworkManager*>(
        CreateObjectByClassID(NetworkManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    manager->Reset();
    manager->SetBindHost("127.0.0.1");
    manager->SetDebugLevel(-1);
    return manager;
}

void StartServer()
{
    g_Server->Disconnect(0);
    // The proxy address is a port nobody listens on: nothing answers.
    g_Server->SetUseProxy(false);
    if (g_Server->InitializeServer(8, 0) != 0)
        std::abort();
    g_Server->SetUseProxy(true);
    g_Server->SetProxyHost("127.0.0.1", 9);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    InitializeClassRegistry();
    InitializeMessageRegistry();
    InitializeManagerContext();
    CallClassInitializeCallbacks();
    FinishMessageRegistration();
    g_Server = NewManager();
    g_Client = NewManager();
    StartServer();
    g_Proxy.FromString("127.0.0.1:9");
    g_Stranger.FromString("127.0.0.1:11");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    NetworkManager* manager = (choice & 1) != 0 ? g_Client : g_Server;
    RakNet::SystemAddress sender = g_Stranger;
    if ((choice & 2) != 0)
        sender = g_Proxy;
    else if ((choice & 4) != 0)
        sender = manager->GetServerAddress();
    if ((choice & 8) != 0)
        sender.port = static_cast<uint16_t>(1000 + (choice >> 4));
    RakNet::Packet* packet = manager->GetPeer()->AllocatePacket(static_cast<uint32_t>(size - 1));
    if (size > 1)
        std::memcpy(packet->data, data + 1, size - 1);
    packet->systemAddress = sender;
    manager->GetPeer()->PushBackPacket(packet, false);
    SetManagerInContext(ManagerContext::kNetworkManager, manager);
    manager->NetworkUpdate();
    SetManagerInContext(ManagerContext::kNetworkManager, nullptr);
    if (g_Server->GetConnectionCount() > 64 || !g_Server->IsServer())
        StartServer();
    if (g_Client->GetConnectionCount() > 64)
        g_Client->Disconnect(0);
    return 0;
}
