// Per-particle random values are derived, never stored: a module's n-th value for a
// particle is the n-th draw of a generator seeded with the particle's randomSeed plus a
// constant of the module (modulo 2^32), so one particle yields the same values every frame.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/XorshiftRandom.h"

// The first draw of a generator seeded with seed, as a value in [0, 1].
inline float GetParticleRandomValue(uint32_t seed)
{
    XorshiftRandom random(seed);
    return random.GetFloat();
}

// A random byte for colour blends: (first draw >> 15) & 0xFF.
inline uint32_t GetParticleRandomByte(uint32_t seed)
{
    XorshiftRandom random(seed);
    return (random.Get() >> 15) & 0xFFu;
}
