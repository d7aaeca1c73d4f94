// SizeModule: size over lifetime, applied at render time: multiplies the renderer's copies
// of the particle sizes by the curves at each particle's normalized age (one curve for all
// axes, or one per axis with separateAxes). The stored sizes never change.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class ParticleArrays;

class SizeModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x8D2C8431u;

    static const char* GetTypeString() { return "SizeModule"; }
    SizeModule();

    // sizes[0..axes) (x, and y, z with 3D sizes) of count particles, multiplied in place.
    void Update(const ParticleArrays& particles, float* const (&sizes)[3], int axes, uint64_t count) const;

    // "enabled", "curve", "y", "z", "separateAxes" (aligned).
    VORLA_DECLARE_PARTICLE_TRANSFER

    MinMaxCurve curve; // x, or every axis without separateAxes
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
