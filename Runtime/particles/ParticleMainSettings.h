// ParticleMainSettings: the particle system's serialized top-level settings, the values
// that belong to no module and do not change during an update. Written by transfers (each
// followed by CheckConsistency) and by scripting setters on the main thread after the
// update jobs are waited for; the jobs only read them.
//
// Other names: ParticleSystemSettings = ParticleMainSettings, duration = lengthInSec.
#pragma once

#include <cstdint>

#include "Runtime/particles/values/MinMaxCurve.h"
#include "Runtime/particles/values/ParticleTransfer.h"

enum ParticleScalingMode
{
    kParticleScalingHierarchy = 0,
    kParticleScalingLocal = 1,
    kParticleScalingShape = 2,
};

struct ParticleMainSettings
{
    static constexpr float kMinLength = 0.1f;
    static constexpr float kMaxLength = 100000.0f;

    MinMaxCurve startDelay; // seconds before the first emission; the constant 0
    float lengthInSec;      // one cycle, 0.1..100000
    float speed;            // simulation speed multiplier, >= 0
    uint32_t randomSeed;
    bool autoRandomSeed; // a new randomSeed at every start of play
    bool looping;
    bool prewarm; // only with looping
    bool playOnAwake;
    bool moveWithTransform; // simulate in local space
    int32_t scalingMode;    // ParticleScalingMode

    ParticleMainSettings();

    // lengthInSec into [0.1, 100000]; the start delay's scalar, and speed, at least 0; no
    // prewarm without looping, and a prewarmed system starts without delay (the constant 0).
    void CheckConsistency();

    // Inline in the particle system's node (its version decides the old layouts):
    // "lengthInSec", "startDelay", "speed", "looping", "prewarm", "playOnAwake",
    // "moveWithTransform", "autoRandomSeed" (aligned), "scalingMode", "randomSeed".
    VORLA_DECLARE_PARTICLE_TRANSFER

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
