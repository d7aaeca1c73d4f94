// System.Random: the seeded subtractive generator (Knuth's, as the core library has it),
// so that a fixed seed gives the same sequence as on the managed platform.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicRef.h"

namespace System {

class Random : public Object
{
    TARNIC_CLASS_WITH_CTORS(Random, Object)

    // Seeded from the clock.
    Random();
    explicit Random(int32_t seed);

    // 0 .. 2^31 - 2.
    virtual int32_t Next();
    // 0 .. maxValue - 1 (0 when maxValue is 0); a negative maximum raises
    // System.ArgumentOutOfRangeException.
    virtual int32_t Next(int32_t maxValue);
    // minValue .. maxValue - 1 (minValue when equal); minValue > maxValue raises
    // System.ArgumentOutOfRangeException.
    virtual int32_t Next(int32_t minValue, int32_t maxValue);
    // [0, 1).
    virtual double NextDouble();
    virtual void NextBytes(Ref<Array<uint8_t>> buffer);

    int32_t m_Inext;
    int32_t m_Inextp;
    int32_t m_SeedArray[56];

protected:
    virtual double Sample();

private:
    void Seed(int32_t seed);
    int32_t InternalSample();
    double GetSampleForLargeRange();
};

} // namespace System
