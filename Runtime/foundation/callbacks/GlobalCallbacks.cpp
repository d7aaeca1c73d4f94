#include "Runtime/foundation/callbacks/GlobalCallbacks.h"

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"

namespace {
// Created on first use (mode 2), destroyed by the holder's shut-down callback.
struct ClearedGlobalCallbacks : GlobalCallbacks
{
    ClearedGlobalCallbacks() : GlobalCallbacks{} {}
};

StaticObject<ClearedGlobalCallbacks>& Holder()
{
    static StaticObject<ClearedGlobalCallbacks> s_Holder(kMemLabelManager, "Foundation", "GlobalCallbacks",
                                                         StaticObjectHolder::kCreateManually, 0);
    return s_Holder;
}

[[maybe_unused]] StaticObject<ClearedGlobalCallbacks>& s_RegisteredHolder = Holder();

constinit EngineModuleRegistration s_Registrations[kEngineModuleCount] = {};
} // namespace

GlobalCallbacks& GetGlobalCallbacks()
{
    StaticObject<ClearedGlobalCallbacks>& holder = Holder();
    if (holder.Get() == nullptr)
        holder.Create();
    return *holder.Get();
}

void SetEngineModuleRegistration(EngineModule module, EngineModuleRegistration registration)
{
    if (module >= 0 && module < kEngineModuleCount)
        s_Registrations[module] = registration;
}

void EnsureEngineInitCallbacksRun(GlobalCallbacks& block)
{
    if (block.initCallbacksRun)
        return;
    for (EngineModuleRegistration registration : s_Registrations) {
        if (registration != nullptr)
            registration(block);
    }
    ExecuteInitCallbacks();
    block.onModulesRegister.Invoke(block);
    block.initCallbacksRun = true;
}
