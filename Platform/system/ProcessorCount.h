// The processors this process may run on: those in its affinity mask, further bounded
// by a CPU limit of its control group when one is set. Cached after the first call.
#pragma once

#include <cstdint>

int32_t GetProcessorCount();

// The count for an affinity count and the contents of the cgroup limit files (null when
// absent): cgroup v2 "cpu.max" ("max 100000" or "<quota> <period>") and cgroup v1
// "cpu.cfs_quota_us" / "cpu.cfs_period_us". A quota rounds up to whole processors; the
// result is at least 1.
int32_t ProcessorCountFromLimits(int32_t affinityCount, const char* cpuMax, const char* cfsQuota,
                                 const char* cfsPeriod);
