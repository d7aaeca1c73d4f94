// InitialModule: start values of new particles: lifetime, speed, colour, size, rotation, gravity, capacity.
// Its defaults are re-applied when the system is reset; its work and stored form come
// with the module's own code.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"
#include "Runtime/particles/values/MinMaxGradient.h"

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();
    void ResetRandomSeed(uint32_t seed) { random.SetSeed(seed); }

    MinMaxCurve startLifetime; // seconds
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize; // along x with size3D
    MinMaxCurve startSizeY;
    MinMaxCurve startSizeZ;
    MinMaxCurve startRotationX;
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation;        // about z
    float randomizeRotationDirection; // probability 0..1 of negated rotation
    float gravityModifier;
    float inheritVelocity; // legacy value, read from old data only
    int32_t maxNumParticles;
    bool size3D;
    bool rotation3D;
    XorshiftRandom random;
};
