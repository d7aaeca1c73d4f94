// The process-wide lock-free pools of the job queues: free job-group records and free
// job nodes. They exist while at least one job queue does; the last queue to shut down
// frees their entries (label Thread).
#pragma once

struct AtomicNode;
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
// A free group record (payload 0 = its group), or null when none is pooled.
AtomicNode* PopFreeGroupRecord();
void PushFreeGroupRecord(AtomicNode* record);
// A free job node, allocated when none is pooled.
JobNode* TakeFreeJobNode();
void PushFreeJobNode(JobNode* node);
