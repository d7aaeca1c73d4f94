// The GI module's start-up and shut-down, its player-loop hook, and the kit allocator that
// puts every kit block on the GI memory label.
#include <new>

#include "Platform/enlighten/GeoCore.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/lighting/gi/EnlightenRuntimeManager.h"
#include "Runtime/lighting/gi/GISystemDebugVisualiser.h"

namespace {

constexpr int kGIPlayerLoopSlot = 36;

class GIKitAllocator : public Geo::IGeoAllocator
{
public:
    void* Allocate(size_t size, size_t align, const char*) override
    {
        return LabelledMallocWithOptions(size, align < 16 ? 16 : align, kMemLabelGI,
                                         kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    }
    void Free(void* pointer, const char*) override
    {
        if (pointer != nullptr)
            VORLA_FREE(kMemLabelGI, pointer);
    }
};

GIKitAllocator* gAllocator = nullptr;
EnlightenRuntimeManager* gManager = nullptr;

[[maybe_unused]] const int s_Registered = RegisterStartupCallbacks(0, &GIModule::Initialize, nullptr, 10, nullptr);

} // namespace

namespace GIModule {

void Initialize(void*)
{
    if (gManager != nullptr)
        return;
    gAllocator = VorlaNew<GIKitAllocator>(kMemLabelGI);
    Geo::SetMemoryAllocator(gAllocator);
    gManager = VorlaNew<EnlightenRuntimeManager>(kMemLabelGI);
    SetEnlightenRuntimeManager(gManager);
    SetGIRuntimeAvailable(true);
    // Registered once: a list being invoked must not lose entries, so Cleanup stays listed.
    static bool registered = false;
    if (!registered)
        GetEngineCallbacks().onCleanupBegin.Register(&GIModule::Cleanup);
    registered = true;
    GetPlayerLoopCallbacks().slots[kGIPlayerLoopSlot] = &GIModule::PlayerLoopUpdate;
}

void Cleanup()
{
    if (gManager == nullptr)
        return;
    if (GetPlayerLoopCallbacks().slots[kGIPlayerLoopSlot] == &GIModule::PlayerLoopUpdate)
        GetPlayerLoopCallbacks().slots[kGIPlayerLoopSlot] = nullptr;
    SetEnlightenRuntimeManager(nullptr);
    SetGIRuntimeAvailable(false);
    VorlaDelete(gManager, kMemLabelGI);
    gManager = nullptr;
    Geo::SetMemoryAllocator(nullptr);
    VorlaDelete(gAllocator, kMemLabelGI);
    gAllocator = nullptr;
}

void PlayerLoopUpdate()
{
    if (gManager != nullptr)
        gManager->Update();
}

bool HasRuntimeManager()
{
    return gManager != nullptr;
}

EnlightenRuntimeManager* GetRuntimeManager()
{
    return gManager;
}

} // namespace GIModule
