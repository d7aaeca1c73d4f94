// EmissionModule: how many particles a cycle emits: a rate over time or distance and up to four bursts.
// Its defaults are re-applied when the system is reset; its work and stored form come
// with the module's own code.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class EmissionModule : public ParticleSystemModule
{
public:
    EmissionModule();
    void ResetSeed(uint32_t seed) { random.SetSeed(seed); }

    static const int kMaxBursts = 4;
    int32_t m_Type;   // 0 rate over time, otherwise rate over distance
    MinMaxCurve rate; // per second (or per unit of distance)
    float burstTime[kMaxBursts];
    int32_t burstMin[kMaxBursts]; // "cnt0".."cnt3"
    int32_t burstMax[kMaxBursts]; // "cntmax0".."cntmax3"
    int32_t m_BurstCount;         // 0..4
    XorshiftRandom random;
};
