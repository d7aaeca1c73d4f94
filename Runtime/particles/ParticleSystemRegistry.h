// ParticleSystemRegistry: the engine-wide list of particle systems that are updated every
// frame (playing, or still holding particles), the fences of their update jobs, and the
// generator that draws new seeds for systems with autoRandomSeed. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/jobs/JobGroupHandle.h"
#include "Runtime/foundation/math/XorshiftRandom.h"

class ParticleSystem;

class ParticleSystemRegistry
{
public:
    static const size_t kInitialCapacity = 32;

    // An empty list with room for 32 systems, no fences, the generator seeded with 0
    // (words 0, 1, 1812433254, 1900727103); the class set-up then seeds it from the clock.
    ParticleSystemRegistry();
    ParticleSystemRegistry(const ParticleSystemRegistry&) = delete;
    ParticleSystemRegistry& operator=(const ParticleSystemRegistry&) = delete;

    dynamic_array<ParticleSystem*> activeSystems; // label 68
    // The systems whose jobs the frame waits for before its update step returns
    // (collision or trigger enabled), and the others.
    JobGroupHandle physicsJobs;
    JobGroupHandle otherJobs;
    bool jobsPending;
    // The graphics device's fence of the particle geometry jobs, 0 when none.
    uint32_t geometryFence = 0;
    XorshiftRandom random;
};

// The registry of the particle class (null outside the class's set-up and clean-up).
ParticleSystemRegistry* GetParticleSystemRegistry();
void SetParticleSystemRegistry(ParticleSystemRegistry* registry);
