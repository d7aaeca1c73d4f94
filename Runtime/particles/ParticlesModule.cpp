// The particle engine module: created with the engine's modules at start-up and published
// as the IParticleSystem interface, destroyed at engine clean-up.
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/particles/IParticleSystem.h"
#include "Runtime/particles/ParticleSystem.h"

namespace {

class ParticlesModule final : public IParticleSystem
{
public:
    void SyncJobs() override { ParticleSystem::SyncJobs(true); }
};

void UnusedModuleCallback() {}

void CreateParticlesModule()
{
    SetParticleSystemInterface(VorlaNew<ParticlesModule>(kMemLabelParticles));
}

void DestroyParticlesModule()
{
    VorlaDelete(static_cast<ParticlesModule*>(GetParticleSystemInterface()), kMemLabelParticles);
    SetParticleSystemInterface(nullptr);
}

void RegisterParticlesModule(GlobalCallbacks& block)
{
    block.unused.Register(&UnusedModuleCallback);
    block.onModulesInitialize.Register(&CreateParticlesModule);
    block.onModulesCleanup.Register(&DestroyParticlesModule);
}

[[maybe_unused]] const bool s_ParticlesModuleRegistered = [] {
    SetEngineModuleRegistration(kEngineModuleParticles, &RegisterParticlesModule);
    return true;
}();

} // namespace
