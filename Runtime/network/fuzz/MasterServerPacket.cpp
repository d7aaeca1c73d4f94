// Feeds arbitrary packets to the master-server client's dispatch: the first input byte
// picks whether the packet seems to come from the master server or from a stranger; the
// rest is the packet (host-list replies, identifiers, relocations, texts, connection
// notices). Nothing may crash, leak or grow without bound. No host name is set, so the
// client never resolves or contacts anything; no game type is stored, so a relocation
// does not query again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/raknet/RakPeerInterface.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/network/MasterServerInterface.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"

namespace {

MasterServerInterface* g_MasterServer = nullptr;

template <class T> T* NewManager()
{
    T* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    object->Reset();
    return object;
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
    NetworkManager* manager = NewManager<NetworkManager>();
    manager->SetBindHost("127.0.0.1");
    manager->SetDebugLevel(-1);
    SetManagerInContext(ManagerContext::kNetworkManager, manager);
    g_MasterServer = NewManager<MasterServerInterface>();
    SetManagerInContext(ManagerContext::kMasterServerInterface, g_MasterServer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    RakNet::SystemAddress sender = g_MasterServer->GetMasterServerAddress();
    if ((data[0] & 1) != 0)
        sender.port = static_cast<uint16_t>(sender.port + 1);
    RakNet::Packet packet;
    std::vector<uint8_t> bytes(data + 1, data + size);
    packet.data = bytes.data();
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.bitSize = packet.length * 8;
    packet.systemAddress = sender;
    g_MasterServer->ProcessPacket(&packet);
    // Replies do not pile up between inputs.
    if (g_MasterServer->GetHostList().size() > 65536)
        std::abort();
    g_MasterServer->ClearHostList();
    return 0;
}
