// ColorModule: colour over lifetime, applied at render time: multiplies the renderer's copy
// of each particle's colour by the gradient at the particle's normalized age. The stored
// colours never change.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxGradient.h"

class ParticleArrays;

class ColorModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x591BC05Cu;

    static const char* GetTypeString() { return "ColorModule"; }
    ColorModule();

    // colors[0, count) (the particles' colours already copied there) times the gradient.
    void Update(const ParticleArrays& particles, ColorRGBA32* colors, uint64_t count) const;

    // "enabled", "gradient".
    VORLA_DECLARE_PARTICLE_TRANSFER

    MinMaxGradient gradient;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
