// SubEmitterParams: what a system's update job needs of one of its sub-emitter systems,
// copied once per frame on the main thread into temporary memory (the job never reads
// another system). Birth records also carry the sub-system's start values.
#pragma once

#include <cstdint>

class ParticleSystem;

struct SubEmitterParams
{
    float startLifetime = 0.0f; // scalar of the sub-system's start lifetime (birth only)
    float startDelay = 0.0f;    // its start delay at t = 0 from its own seed (birth only)
    float duration = 0.0f;      // its lengthInSec, or the largest float when it loops (birth only)
    ParticleSystem* system = nullptr;
};
