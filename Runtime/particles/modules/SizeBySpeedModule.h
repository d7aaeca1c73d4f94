// SizeBySpeedModule: size by speed, applied at render time after the size module:
// multiplies the renderer's size copies by the curves at each particle's speed mapped from
// range onto [0, 1].
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class ParticleArrays;

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0xF3857F6Fu;

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    SizeBySpeedModule();

    void Update(const ParticleArrays& particles, float* const (&sizes)[3], int axes, uint64_t count) const;
    // range.x = min(range.x, range.y - 0.001).
    void CheckConsistency();

    // "enabled", "curve", "y", "z", "range", "separateAxes" (aligned).
    VORLA_DECLARE_PARTICLE_TRANSFER

    MinMaxCurve curve;
    MinMaxCurve y;
    MinMaxCurve z;
    Vector2f range; // speeds mapped to curve times 0 and 1
    bool separateAxes;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
