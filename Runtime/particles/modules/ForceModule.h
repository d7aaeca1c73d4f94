// ForceModule: force over lifetime. Each step adds the three axis curves at the particle's
// age, times the step, to its velocity (so the effect accumulates); the random picks stay
// with the particle's seed or, with randomizePerFrame, come from the module's own
// generator every frame. The closed-form simulation adds the integrated velocity and the
// double-integrated displacement, and the module widens the closed-form bounds.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class ParticleArrays;
struct ParticleMainSettings;
struct ParticleRuntimeState;
struct Vector3f;

class ForceModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x12460F3Bu;

    static const char* GetTypeString() { return "ForceModule"; }
    ForceModule();

    // velocity += force · dt for particles [from, to). With randomizePerFrame the module's
    // generator advances by three draws per particle (the only module state an update writes).
    void Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state, ParticleArrays& particles,
                uint64_t from, uint64_t to, float dt);
    // Closed form over all particles: velocity and position gain the force's integral and
    // double integral since birth.
    void UpdateProcedural(const ParticleMainSettings& settings, const ParticleRuntimeState& state,
                          ParticleArrays& particles) const;
    void CalculateProceduralBounds(Vector3f& minimum, Vector3f& maximum, const Matrix4x4f& worldToLocal,
                                   float maxLifetime) const;

    // "enabled", "x", "y", "z", "inWorldSpace", "randomizePerFrame" (aligned).
    VORLA_DECLARE_PARTICLE_TRANSFER

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;
    bool randomizePerFrame;
    XorshiftRandom random; // per-frame picks, never reseeded

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
