// ClampVelocityModule: keeps particles below a speed limit over lifetime, for the whole
// speed or per axis. Each step removes the share dampen of the excess, scaled to the step so
// that the effect per second does not depend on the frame rate. Only velocity changes; the
// animated velocity is kept, so velocity + animated velocity is the clamped total.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class ParticleArrays;
struct ParticleMainSettings;
struct ParticleRuntimeState;

class ClampVelocityModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x13371337u;

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    ClampVelocityModule();

    // The clamp of particles [from, to) for a step of dt.
    void Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state, ParticleArrays& particles,
                uint64_t from, uint64_t to, float dt) const;
    // dampen into [0, 1]; the four limits' scalars at least 0 (forms rebuilt).
    void CheckConsistency();

    // "enabled", "x", "y", "z", "magnitude", "separateAxis", "inWorldSpace" (aligned), "dampen".
    VORLA_DECLARE_PARTICLE_TRANSFER

    MinMaxCurve x; // with separateAxis
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    bool inWorldSpace;
    bool separateAxis;
    float dampen; // share of the excess removed per 1/30 s

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
