#include "Runtime/foundation/threads/CurrentThread.h"

#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace {
// The thread that runs static initialisation is the main thread until start-up says
// otherwise. Written once at start-up, read from any thread.
std::atomic<ThreadID> g_MainThreadID{pthread_self()};
} // namespace

ThreadID GetCurrentThreadID()
{
    return pthread_self();
}

void SetMainThreadID(ThreadID id)
{
    g_MainThreadID.store(id, std::memory_order_release);
}

ThreadID GetMainThreadID()
{
    return g_MainThreadID.load(std::memory_order_acquire);
}

bool CurrentThreadIsMainThread()
{
    return pthread_equal(pthread_self(), GetMainThreadID()) != 0;
}

void SplitSleepDuration(double seconds, int64_t& wholeSeconds, int64_t& nanoseconds)
{
    double whole = std::floor(seconds);
    wholeSeconds = static_cast<int64_t>(whole);
    int64_t micro = static_cast<int64_t>((seconds - whole) * 1000000.0);
    if (micro > 999999)
        micro = 999999;
    nanoseconds = micro * 1000;
}

void ThreadSleep(double seconds)
{
    // Negative and NaN durations only yield, like 0.
    if (!(seconds > 0.0)) {
        sched_yield();
        return;
    }
    int64_t wholeSeconds, nanoseconds;
    SplitSleepDuration(seconds, wholeSeconds, nanoseconds);
    timespec request;
    request.tv_sec = static_cast<time_t>(wholeSeconds);
    request.tv_nsec = static_cast<long>(nanoseconds);
    timespec remaining;
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

void ThreadYield()
{
    sched_yield();
}
