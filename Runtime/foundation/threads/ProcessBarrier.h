// Asymmetric fences. A hot path orders its store before a later load with a compiler
// barrier only; the rare other side issues a process-wide barrier, which makes every
// running thread of the process pass a full memory fence (the kernel's expedited
// membarrier). Without kernel support the hot paths must fence themselves.
#pragma once

namespace processbarrier {
// Set while the program starts (registration with the kernel) and again in a forked
// child; both sides of every asymmetric pair read this one flag.
extern bool g_Available;
} // namespace processbarrier

// True when the process is registered for process-wide barriers. A forked child registers
// again and, should that fail, answers false from then on.
inline bool ProcessBarriersAvailable()
{
    return __atomic_load_n(&processbarrier::g_Available, __ATOMIC_RELAXED);
}

// Returns once every thread of the process has passed a full memory fence. Only
// meaningful while ProcessBarriersAvailable() is true.
void IssueProcessBarrier();
