#include "Runtime/particles/ParticleSystemRegistry.h"

namespace {
ParticleSystemRegistry* s_Registry = nullptr;
} // namespace

ParticleSystemRegistry::ParticleSystemRegistry() : activeSystems(kMemLabelDynamicArray), jobsPending(false), random(0)
{
    activeSystems.Reserve(kInitialCapacity);
}

ParticleSystemRegistry* GetParticleSystemRegistry()
{
    return s_Registry;
}

void SetParticleSystemRegistry(ParticleSystemRegistry* registry)
{
    s_Registry = registry;
}
