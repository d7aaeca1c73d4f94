// EmissionModule: how many particles a cycle emits: a rate over time or distance and up to
// four bursts. The particle core calls CalculateEmission once per step with the cycle times
// before and after it; sub-emitters run the same rule on a copy of the settings
// (EmissionData) with the sub-system's generator.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

struct EmissionState;
struct Vector3f;

// The emission settings, shared by the module and by the sub-emitter copies.
struct EmissionData
{
    static const int kMaxBursts = 4;
    int32_t m_Type;   // 0 rate over time, otherwise rate over distance
    MinMaxCurve rate; // per second (or per unit of distance)
    float burstTime[kMaxBursts];
    int32_t burstMin[kMaxBursts]; // "cnt0".."cnt3"
    int32_t burstMax[kMaxBursts]; // "cntmax0".."cntmax3"
    int32_t m_BurstCount;         // 0..4

    // Rate constant 10, four unused bursts of 30 at time 0.
    EmissionData();
    // The bursts in use: m_BurstCount within 0..4.
    int UsedBursts() const;
};

class EmissionModule : public ParticleSystemModule, public EmissionData
{
public:
    EmissionModule();
    void ResetSeed(uint32_t seed) { random.SetSeed(seed); }

    // The rate's scalar at least 0; each used burst at a time of at least 0 (NaN becomes 0)
    // with a maximum of at least its minimum; a burst count outside 0..4 clamped into it.
    void CheckConsistency();

    // "enabled", "m_Type", "rate", "cnt0".."cnt3", "cntmax0".."cntmax3", "time0".."time3",
    // "m_BurstCount", version 2; version-1 data has no maxima (each becomes its minimum).
    static const char* GetTypeString() { return "EmissionModule"; }
    VORLA_DECLARE_PARTICLE_TRANSFER

    XorshiftRandom random;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};

// The emission of one step from cycle time t0 to t1 (step dt, cycle length duration):
// total and rate-based counts, with accumulator's fraction carried over and its spacing
// set. One draw per call; bursts (rate over time only) may draw more.
void CalculateEmission(EmissionState& accumulator, int32_t& total, int32_t& rateCount, XorshiftRandom& random,
                       const EmissionData& data, const Vector3f& emitterVelocity, float t0, float t1, float dt,
                       float duration);
// The sum of the used bursts with from <= time < to; a burst whose minimum and maximum
// differ draws its count from [min, max).
int32_t CountBurstParticles(const EmissionData& data, XorshiftRandom& random, float from, float to);
