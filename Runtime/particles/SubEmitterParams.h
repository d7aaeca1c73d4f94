// SubEmitterParams: what a system's update job needs of one of its sub-emitter systems,
// copied once per frame on the main thread into temporary memory (the job never reads
// another system's settings): its emission settings and, for birth records, its start
// values. The job advances the sub-system's emission generator through the pointer.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/EmissionModule.h"

class ParticleSystem;

struct SubEmitterParams
{
    EmissionData emission;
    float startLifetime = 0.0f; // scalar of the sub-system's start lifetime (birth only)
    float startDelay = 0.0f;    // its start delay at t = 0 from its own seed (birth only)
    float duration = 0.0f;      // its lengthInSec, or the largest float when it loops (birth only)
    ParticleSystem* system = nullptr;
};
