// The engine's GI update manager: the kit's multithreaded CPU update manager, allocated and
// released through the kit's allocator, whose system factory makes the engine's systems.
#pragma once

#include "Platform/enlighten/EnlightenUpdate.h"

class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // The properties name the thread group (an HLRTThreadGroup) among the rest.
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);

    void Release() override;
    ~HLRTManager() override;
    void OnConstructed() override { Enlighten::MultithreadCpuUpdateManager::OnConstructed(); }
    Enlighten::BaseSystem* CreateSystemObject(const Enlighten::InputWorkspace* workspace, const void* visibility,
                                              uint32_t visibilityLength) override;

private:
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties);
};
