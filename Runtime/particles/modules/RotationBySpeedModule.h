// RotationBySpeedModule: rotation by speed. Like the rotation module, but the rate curves'
// time is the particle's speed mapped from range onto [0, 1]; the last of the per-step
// module updates.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class ParticleArrays;
struct ParticleMainSettings;
struct ParticleRuntimeState;

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = static_cast<uint32_t>(-557535583);

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    RotationBySpeedModule();

    void Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state, ParticleArrays& particles,
                uint64_t first, uint64_t end, float randomizeRotationDirection) const;
    // range.y becomes range.x + 0.001 unless already greater.
    void CheckConsistency();

    // "enabled", "x", "y", "curve", "separateAxes" (aligned), "range".
    VORLA_DECLARE_PARTICLE_TRANSFER

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;
    bool separateAxes;
    Vector2f range; // speeds mapped to curve times 0 and 1

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
