#include "Runtime/lighting/gi/HLRTManager.h"

#include <new>

#include "Runtime/lighting/gi/GIOutputTextures.h"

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

// Every system is an AtlasedSystem, which marks its atlas for upload after each solve.
Enlighten::BaseSystem* HLRTManager::CreateSystemObject(const Enlighten::InputWorkspace* workspace,
                                                       const void* visibility, uint32_t visibilityLength)
{
    void* memory = Geo::GeoAlloc(sizeof(AtlasedSystem), alignof(AtlasedSystem), "AtlasedSystem");
    return memory != nullptr ? new (memory) AtlasedSystem(workspace, visibility, visibilityLength) : nullptr;
}
