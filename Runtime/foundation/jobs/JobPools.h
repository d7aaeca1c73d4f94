// The process-wide lock-free pools of the job queues: free job groups (with their
// records) and free job nodes. They exist while at least one job queue does; the last
// queue to shut down frees their entries (label Thread).
#pragma once

struct JobGroup;
struct JobNode;

#include <cstddef>

// Groups, records and job nodes start on a cache line each, so that threads working on
// neighbouring ones do not share a line.
constexpr size_t kJobRecordAlignment = 64;

void AcquireJobPools();
void ReleaseJobPools();

// Each thread takes from and gives to a small cache of its own first (see JobPools.cpp);
// the calling thread's cache goes back to the shared pools before they are released,
// and a thread's cache when it exits.
// A free group (its m_Record set), or null when none is pooled.
JobGroup* PopFreeGroup();
void PushFreeGroup(JobGroup* group);
// A free job node, allocated when none is pooled.
JobNode* TakeFreeJobNode();
void PushFreeJobNode(JobNode* node);

// Asks for the line at address to be brought in for writing, ahead of the write.
inline void PrefetchForWrite(const void* address)
{
#if defined(__x86_64__)
    __asm__ volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address, 1);
#endif
}
