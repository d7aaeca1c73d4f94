// SubModule: up to two other systems per event (birth, collision, death) that emit where
// it happens. The module holds the six references; the core copies the resolved systems'
// settings every frame (SubEmitterParams), the birth test below and the collision module
// and kill operation record emission requests in the update job, and the core performs
// them after it.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"

class ParticleSystem;

class SubModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "SubModule"; }
    SubModule();

    // Birth test of particles [from, to) over a step of dt: a request for every birth
    // sub-system whose delay has passed and whose duration has not, carrying each
    // particle's emission fraction from step to step.
    void Update(ParticleSystem& system, uint64_t from, uint64_t to, float dt) const;

    // "enabled" and the six "PPtr<ParticleSystem>" references.
    VORLA_DECLARE_PARTICLE_TRANSFER

    int32_t subEmitterBirth; // PPtr<ParticleSystem>
    int32_t subEmitterBirth1;
    int32_t subEmitterCollision;
    int32_t subEmitterCollision1;
    int32_t subEmitterDeath;
    int32_t subEmitterDeath1;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
