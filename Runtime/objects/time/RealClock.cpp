#include "Runtime/objects/time/RealClock.h"

#include <chrono>

namespace {

RealClockFunction gRealClockSource = nullptr;

double MonotonicSeconds()
{
    typedef std::chrono::steady_clock Clock;
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

double GetRealClockSeconds()
{
    return gRealClockSource != nullptr ? gRealClockSource() : MonotonicSeconds();
}

void SetRealClockSource(RealClockFunction source)
{
    gRealClockSource = source;
}
