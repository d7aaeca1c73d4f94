// Feeds arbitrary packets to the network manager's dispatch as the player loop does: the
// first input byte picks the receiving manager (a server that uses the relay proxy, or a
// client that connected to the server) and whether the packet seems to come from the
// proxy, the server or a stranger; the rest is the packet. Nothing may crash, leak or
// grow without bound: a server whose player table fills up is started anew. Both managers
// hold a view with id 5; the server's carries two scripts whose "Hit" methods take every
// argument kind, so that calls, their argument decoding, the buffer, network instantiation
// and destruction are read as well as state updates.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Platform/raknet/RakPeerInterface.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkScriptBridge.h"
#include "Runtime/network/NetworkView.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"

// A script component by class id alone.
class FuzzScript : public Behaviour
{
    VORLA_OBJECT_CLASS(FuzzScript, Behaviour, 114)

public:
    FuzzScript(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}

protected:
    void JoinUpdateManager() override {}
    void LeaveUpdateManager() override {}
};

VORLA_IMPLEMENT_OBJECT_CLASS(FuzzScript)

namespace {

// The first script's method takes one argument of every kind and fails, so the second's
// (a text array, which is refused) is tried too.
class FuzzBridge : public INetworkScriptBridge
{
public:
    int FindRPCMethod(Component& script, const char*, RPCMethod& method) override
    {
        method.name = "Hit";
        method.className = "FuzzScript";
        if (&script == first) {
            for (RPCParameterKind kind : {kRPCParameterInt, kRPCParameterFloat, kRPCParameterString, kRPCParameterBool,
                                          kRPCParameterNetworkViewID, kRPCParameterVector3, kRPCParameterQuaternion,
                                          kRPCParameterMessageInfo, kRPCParameterNetworkPlayer})
                method.parameters.push_back({kind, kRPCParameterUnsupported});
            for (RPCParameterKind element : {kRPCParameterInt, kRPCParameterByte, kRPCParameterVector3})
                method.parameters.push_back({kRPCParameterArray, element});
        } else {
            method.parameters.push_back({kRPCParameterArray, kRPCParameterString});
        }
        return 1;
    }
    bool InvokeRPCMethod(Component& script, const RPCMethod&, const std::vector<RPCArgument>& arguments) override
    {
        // Touch every decoded byte so that a bad pointer or count shows.
        for (const RPCArgument& argument : arguments) {
            const uint8_t* bytes = static_cast<const uint8_t*>(argument.value);
            const uint32_t size = argument.type.kind == kRPCParameterArray ? argument.count : 1;
            for (uint32_t i = 0; bytes != nullptr && i < size; ++i)
                checksum += bytes[i];
        }
        return &script != first;
    }
    bool SerializeScript(Component&, BitStream&, const NetworkMessageInfo&) override { return false; }
    bool FindOnNetworkInstantiate(Component&, RPCMethod&) override { return false; }
    bool HasScriptInstance(Component&) override { return true; }

    Component* first = nullptr;
    uint32_t checksum = 0;
};

FuzzBridge g_Bridge;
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

template <class T> T* NewObject()
{
    T* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    object->Reset();
    return object;
}

// A GameObject with a Transform and a view with id 5 that observes it, under manager.
GameObject* MakeViewObject(NetworkManager* manager)
{
    SetManagerInContext(ManagerContext::kNetworkManager, manager);
    GameObject* object = NewObject<GameObject>();
    object->SetSelfActiveFlag(true);
    object->AwakeAfterLoad(4);
    Transform* transform = NewObject<Transform>();
    object->AppendComponent(*transform);
    NetworkView* view = NewObject<NetworkView>();
    view->SetObserved(transform);
    object->AppendComponent(*view);
    NetworkViewID id;
    id.SetAllocatedID(5);
    view->SetViewID(id);
    SetManagerInContext(ManagerContext::kNetworkManager, nullptr);
    return object;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    RegisterClassID(FuzzScript::kClassID, &FuzzScript::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterEngineClasses();
    InitializeClassRegistry();
    InitializeMessageRegistry();
    InitializeManagerContext();
    CallClassInitializeCallbacks();
    FinishMessageRegistration();
    g_Server = NewManager();
    g_Client = NewManager();
    StartServer();
    GameObject* serverObject = MakeViewObject(g_Server);
    g_Bridge.first = NewObject<FuzzScript>();
    serverObject->AppendComponent(*g_Bridge.first);
    serverObject->AppendComponent(*NewObject<FuzzScript>());
    MakeViewObject(g_Client);
    SetNetworkScriptBridge(&g_Bridge);
    NetworkView::RegisterRPCName("Hit");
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
    // The buffer is bounded by itself; emptying it keeps the runs fast.
    if (g_Server->GetRPCBuffer().size() > 256)
        g_Server->RemoveRPCs(-1, NetworkViewID::GetUnassigned(), 0xFFFFFFFFu);
    return 0;
}
