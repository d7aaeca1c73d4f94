#include "Runtime/lighting/gi/HLRTManager.h"

#include <new>

HLRTManager::HLRTManager(const Enlighten::UpdateManagerProperties& properties)
    : Enlighten::MultithreadCpuUpdateManager(properties)
{
}

HLRTManager::~HLRTManager() = default;

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    void* memory = Geo::GeoAlloc(sizeof(HLRTManager), 8, "HLRTManager (properties)");
    return memory != nullptr ? new (memory) HLRTManager(properties) : nullptr;
}

void HLRTManager::Release()
{
    this->~HLRTManager();
    Geo::GeoFree(this, "HLRTManager this");
}

// The GI runtime's output textures wrap the kit's systems later; for now every system is
// the kit's CPU system, allocated under the engine's tag.
Enlighten::BaseSystem* HLRTManager::CreateSystemObject(const Enlighten::InputWorkspace* workspace,
                                                       const void* visibility, uint32_t visibilityLength)
{
    void* memory = Geo::GeoAlloc(sizeof(Enlighten::BaseSystem), 8, "AtlasedSystem");
    return memory != nullptr ? new (memory) Enlighten::BaseSystem(workspace, visibility, visibilityLength) : nullptr;
}
