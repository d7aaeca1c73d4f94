#include "Runtime/network/NetworkTransportManager.h"

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

namespace {
NetworkTransportManager* s_Manager = nullptr;

[[maybe_unused]] const int s_TransportManagerRegistered =
    RegisterStartupCallbacks(0, nullptr, &NetworkTransportManager::Shutdown, 0, nullptr);
} // namespace

NetworkTransportManager* NetworkTransportManager::Get()
{
    return s_Manager;
}

void NetworkTransportManager::Shutdown(void*)
{
    if (s_Manager == nullptr)
        return;
    GetPlayerLoopCallbacks().networking = nullptr;
    SetNetworkTransportInterface(nullptr);
    s_Manager->StopWorker();
    VorlaDelete(s_Manager, kMemLabelVorlaLink);
    s_Manager = nullptr;
}
