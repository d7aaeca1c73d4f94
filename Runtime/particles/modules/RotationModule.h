// RotationModule: rotation over lifetime. Each step adds the rate of its curves at the
// particle's age to the angular velocity (which the initial module clears each step while a
// rotation module is on), about z or, with separateAxes, about x, y and z; each particle
// turns the way its seed and randomizeRotationDirection give it. The closed-form rebuild
// writes the rotation accumulated since birth instead.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class ParticleArrays;
struct ParticleMainSettings;
struct ParticleRuntimeState;

class RotationModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 1793934638u;

    static const char* GetTypeString() { return "RotationModule"; }
    RotationModule();

    // angularVelocity += sign · rate for particles [first, end); nothing without the
    // angular velocity channel.
    void Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state, ParticleArrays& particles,
                uint64_t first, uint64_t end, float randomizeRotationDirection) const;
    // rotation += sign · (integral of the rate since birth) for every particle.
    void UpdateProcedural(const ParticleRuntimeState& state, ParticleArrays& particles,
                          float randomizeRotationDirection) const;

    // "enabled", "x", "y", "curve", "separateAxes" (aligned).
    VORLA_DECLARE_PARTICLE_TRANSFER

    MinMaxCurve x; // with separateAxes
    MinMaxCurve y;
    MinMaxCurve curve; // about z
    bool separateAxes;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};

// The turning direction of a particle: +1 when its derived value for the rotation-direction
// offset is above randomize, else -1 (the sign that negated its start rotation).
float ParticleRotationSign(uint32_t seed, float randomize);
