// ColorBySpeedModule: colour by speed, applied at render time after the colour module:
// multiplies the renderer's copy of each particle's colour by the gradient at the
// particle's speed mapped from range onto [0, 1].
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxGradient.h"

class ParticleArrays;

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x40EB95E4u;

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    ColorBySpeedModule();

    void Update(const ParticleArrays& particles, ColorRGBA32* colors, uint64_t count) const;
    // range.x = min(range.x, range.y - 0.001).
    void CheckConsistency();

    // "enabled", "gradient", "range".
    VORLA_DECLARE_PARTICLE_TRANSFER

    MinMaxGradient gradient;
    Vector2f range;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
