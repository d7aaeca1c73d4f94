#include "Runtime/particles/modules/EmissionModule.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

EmissionData::EmissionData() : m_Type(0), m_BurstCount(0)
{
    rate.SetConstant(10.0f);
    for (int i = 0; i < kMaxBursts; ++i) {
        burstTime[i] = 0.0f;
        burstMin[i] = 30;
        burstMax[i] = 30;
    }
}

int EmissionData::UsedBursts() const
{
    return m_BurstCount < 0 ? 0 : (m_BurstCount > kMaxBursts ? kMaxBursts : m_BurstCount);
}

EmissionModule::EmissionModule() : ParticleSystemModule(true) {}

void EmissionModule::CheckConsistency()
{
    rate.scalar = rate.scalar > 0.0f ? rate.scalar : 0.0f;
    rate.BuildOptimized();
    m_BurstCount = UsedBursts();
    for (int i = 0; i < m_BurstCount; ++i) {
        burstTime[i] = burstTime[i] > 0.0f ? burstTime[i] : 0.0f; // NaN fails the test: 0
        burstMax[i] = burstMax[i] > burstMin[i] ? burstMax[i] : burstMin[i];
    }
}

template <class TransferFunction> void EmissionModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // no object references
    transfer.SetVersion(2);
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(rate, "rate");
    static const char* const kMinNames[kMaxBursts] = {"cnt0", "cnt1", "cnt2", "cnt3"};
    static const char* const kMaxNames[kMaxBursts] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
    static const char* const kTimeNames[kMaxBursts] = {"time0", "time1", "time2", "time3"};
    for (int i = 0; i < kMaxBursts; ++i)
        transfer.Transfer(burstMin[i], kMinNames[i]);
    bool hasMaxima = true;
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        hasMaxima = !transfer.IsVersionAtMost(1);
    if (hasMaxima) {
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(burstMax[i], kMaxNames[i]);
    }
    for (int i = 0; i < kMaxBursts; ++i)
        transfer.Transfer(burstTime[i], kTimeNames[i]);
    transfer.Transfer(m_BurstCount, "m_BurstCount");
    transfer.Align();
    if (!hasMaxima) {
        for (int i = 0; i < kMaxBursts; ++i)
            burstMax[i] = burstMin[i];
    }
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(EmissionModule)

namespace {

float PositiveRate(const MinMaxCurve& rate, float t, float r)
{
    const float value = rate.Evaluate(t, r);
    return value > 0.0f ? value : 0.0f;
}

} // namespace

int32_t CountBurstParticles(const EmissionData& data, XorshiftRandom& random, float from, float to)
{
    int64_t sum = 0;
    const int used = data.UsedBursts();
    for (int i = 0; i < used; ++i) {
        const float time = data.burstTime[i];
        if (!(from <= time && time < to))
            continue;
        const int64_t minimum = data.burstMin[i];
        const int64_t maximum = data.burstMax[i];
        if (minimum == maximum)
            sum += minimum;
        else if (minimum < maximum)
            sum += minimum + random.Get() % static_cast<uint32_t>(maximum - minimum);
        else
            sum += minimum - random.Get() % static_cast<uint32_t>(minimum - maximum);
    }
    // Four stored counts can pass the 32-bit range together: the sum saturates.
    return sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum));
}

void CalculateEmission(EmissionState& accumulator, int32_t& total, int32_t& rateCount, XorshiftRandom& random,
                       const EmissionData& data, const Vector3f& emitterVelocity, float t0, float t1, float dt,
                       float duration)
{
    const float r = random.GetFloat();
    const bool overTime = data.m_Type == 0;
    const float a = t0 > 0.0f ? t0 : 0.0f;
    const float b = t1 > 0.0f ? t1 : 0.0f;
    float n;
    if (!overTime) {
        n = PositiveRate(data.rate, t1 / duration, r) * dt * Magnitude(emitterVelocity);
    } else {
        float end = b;
        n = 0.0f;
        if (b < a) {
            n = b * PositiveRate(data.rate, b / duration, r);
            end = duration;
        }
        n += (end - a) * PositiveRate(data.rate, end / duration, r);
    }
    accumulator.spacing = n >= 0.0001f ? 1.0f / n : 1.0f;
    float c = n + accumulator.fraction;
    if (!(c >= 0.0f))
        c = 0.0f; // a non-finite emitter velocity emits nothing
    // Far beyond any particle budget a step's count saturates instead of overflowing, and
    // nothing is carried.
    const bool saturated = !(c < 2147483520.0f);
    const int32_t k = saturated ? 2147483520 : static_cast<int32_t>(c);
    accumulator.fraction = saturated ? 0.0f : c - static_cast<float>(k);
    int64_t sum = k;
    if (overTime) {
        float upper = b;
        if (b < a) {
            sum += CountBurstParticles(data, random, 0.0f, b);
            upper = duration + 0.0001f;
        }
        sum += CountBurstParticles(data, random, a, upper);
    }
    // Negative burst counts (a negative stored minimum) take nothing away below zero.
    total = sum < 0 ? 0 : (sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum));
    rateCount = k < total ? k : total;
}
