// Identity of the calling thread, the main thread's identity, sleeping and yielding.
#pragma once

#include <pthread.h>

#include <cstdint>

typedef pthread_t ThreadID;

// The platform id of the calling thread.
ThreadID GetCurrentThreadID();

// Runtime start-up records the main thread once. Until then the thread that ran the
// static initialisers counts as the main thread.
void SetMainThreadID(ThreadID id);
ThreadID GetMainThreadID();
bool CurrentThreadIsMainThread();

// Sleeps for the given time; 0 (or less) only gives up the rest of the time slice.
void ThreadSleep(double seconds);
// How ThreadSleep splits a duration: whole seconds (rounded toward minus infinity) and
// the whole microseconds of the remainder, in nanoseconds.
void SplitSleepDuration(double seconds, int64_t& wholeSeconds, int64_t& nanoseconds);

// Gives up the rest of the time slice.
void ThreadYield();

// The processor's yield hint, for spin loops.
inline void ProcessorYield()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ __volatile__("yield");
#endif
}
