// VelocityModule: velocity over lifetime. Each step adds the three axis curves at the
// particle's normalized age to its animated velocity; the closed-form simulation adds the
// integrated displacement instead, and the module widens the closed-form bounds.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class ParticleArrays;
struct ParticleMainSettings;
struct ParticleRuntimeState;
struct Vector3f;

class VelocityModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0xE0FBD834u;

    static const char* GetTypeString() { return "VelocityModule"; }
    VelocityModule();

    // animatedVelocity += the curves at each particle's age, for particles [from, to).
    void Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state, ParticleArrays& particles,
                uint64_t from, uint64_t to) const;
    // Closed form over all particles: position += the displacement since birth,
    // animatedVelocity += the current value.
    void UpdateProcedural(const ParticleMainSettings& settings, const ParticleRuntimeState& state,
                          ParticleArrays& particles) const;
    // The displacement box over the longest lifetime (worldToLocal for a world-space module).
    void CalculateProceduralBounds(Vector3f& minimum, Vector3f& maximum, const Matrix4x4f& worldToLocal,
                                   float maxLifetime) const;

    // "enabled", "x", "y", "z", "inWorldSpace" (aligned).
    VORLA_DECLARE_PARTICLE_TRANSFER

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
