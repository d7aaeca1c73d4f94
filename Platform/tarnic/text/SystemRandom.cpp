#include "Platform/tarnic/text/SystemRandom.h"

#include <chrono>
#include <climits>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

namespace {
constexpr int32_t kMBig = INT32_MAX;
constexpr int32_t kMSeed = 161803398;
} // namespace

TARNIC_DEFINE_CLASS(System::Random, "System", "Random", [](TarnicClassBuilder& b) {
    typedef System::Random R;
    b.Field("inext", &R::m_Inext, kTarnicFieldPrivate);
    b.Field("inextp", &R::m_Inextp, kTarnicFieldPrivate);
    b.VirtualMethod<static_cast<int32_t (R::*)()>(&R::Next)>("Next");
    b.VirtualMethod<static_cast<int32_t (R::*)(int32_t)>(&R::Next)>("Next");
    b.VirtualMethod<static_cast<int32_t (R::*)(int32_t, int32_t)>(&R::Next)>("Next");
    b.VirtualMethod<&R::NextDouble>("NextDouble");
    b.VirtualMethod<&R::NextBytes>("NextBytes");
})

namespace System {

Random::Random()
{
    // The managed default seeds from the millisecond tick count.
    auto ticks =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    Seed(static_cast<int32_t>(static_cast<uint32_t>(ticks)));
}

Random::Random(int32_t seed)
{
    Seed(seed);
}

void Random::Seed(int32_t seed)
{
    int32_t subtraction = seed == INT32_MIN ? INT32_MAX : (seed < 0 ? -seed : seed);
    int32_t mj = kMSeed - subtraction;
    m_SeedArray[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        int ii = (21 * i) % 55;
        m_SeedArray[ii] = mk;
        // Wraps like the managed (unchecked) arithmetic; computed unsigned, as signed
        // overflow is undefined here.
        mk = static_cast<int32_t>(static_cast<uint32_t>(mj) - static_cast<uint32_t>(mk));
        if (mk < 0)
            mk += kMBig;
        mj = m_SeedArray[ii];
    }
    for (int k = 1; k < 5; ++k) {
        for (int i = 1; i < 56; ++i) {
            m_SeedArray[i] = static_cast<int32_t>(static_cast<uint32_t>(m_SeedArray[i]) -
                                                  static_cast<uint32_t>(m_SeedArray[1 + (i + 30) % 55]));
            if (m_SeedArray[i] < 0)
                m_SeedArray[i] += kMBig;
        }
    }
    m_Inext = 0;
    m_Inextp = 21;
}

int32_t Random::InternalSample()
{
    int32_t next = m_Inext + 1 >= 56 ? 1 : m_Inext + 1;
    int32_t nextp = m_Inextp + 1 >= 56 ? 1 : m_Inextp + 1;
    int32_t value = m_SeedArray[next] - m_SeedArray[nextp];
    if (value == kMBig)
        --value;
    if (value < 0)
        value += kMBig;
    m_SeedArray[next] = value;
    m_Inext = next;
    m_Inextp = nextp;
    return value;
}

double Random::Sample()
{
    return InternalSample() * (1.0 / kMBig);
}

double Random::GetSampleForLargeRange()
{
    int32_t result = InternalSample();
    bool negative = InternalSample() % 2 == 0;
    if (negative)
        result = -result;
    double d = result;
    d += INT32_MAX - 1;
    d /= 2.0 * INT32_MAX - 1;
    return d;
}

int32_t Random::Next()
{
    return InternalSample();
}

int32_t Random::Next(int32_t maxValue)
{
    if (maxValue < 0)
        tarnic_raise_argument_out_of_range("maxValue", "'maxValue' must be greater than zero.");
    return static_cast<int32_t>(Sample() * maxValue);
}

int32_t Random::Next(int32_t minValue, int32_t maxValue)
{
    if (minValue > maxValue)
        tarnic_raise_argument_out_of_range("minValue", "'minValue' cannot be greater than maxValue.");
    int64_t range = int64_t(maxValue) - minValue;
    if (range <= INT32_MAX)
        return static_cast<int32_t>(Sample() * static_cast<double>(range)) + minValue;
    return static_cast<int32_t>(static_cast<int64_t>(GetSampleForLargeRange() * static_cast<double>(range)) + minValue);
}

double Random::NextDouble()
{
    return Sample();
}

void Random::NextBytes(Ref<Array<uint8_t>> buffer)
{
    if (!buffer)
        tarnic_raise_argument_null("buffer");
    for (int32_t i = 0; i < buffer->GetLength(); ++i)
        buffer->Data()[i] = static_cast<uint8_t>(InternalSample() % 256);
}

} // namespace System
