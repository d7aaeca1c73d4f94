// InheritVelocityModule: particles of a world-space system carry some of the emitter's
// velocity, the one it had at a particle's birth (mode 0) or its current one (mode 1),
// scaled by a curve over the particle's age. The core handles the birth side (a constant
// factor added once, or the birth velocity kept in the emitterVelocity channel); the
// per-step side adds to the animated velocity, which the initial module clears each step.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class ParticleArrays;
struct ParticleMainSettings;
struct ParticleRuntimeState;

class InheritVelocityModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x33E627u;

    static const char* GetTypeString() { return "InheritVelocityModule"; }
    InheritVelocityModule();

    // animatedVelocity += inherited velocity for particles [from, to); nothing in a
    // local-space system. No step: the value is a velocity.
    void Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state, ParticleArrays& particles,
                uint64_t from, uint64_t to) const;
    // The factor's scalar into [-100000, 100000] (forms rebuilt).
    void CheckConsistency();

    // "enabled", "m_Mode", "m_Curve".
    VORLA_DECLARE_PARTICLE_TRANSFER

    int32_t m_Mode;      // 0 initial, 1 current
    MinMaxCurve m_Curve; // factor, -100000..100000

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
