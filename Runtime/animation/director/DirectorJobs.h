// Per-item work of the director and the Animators handed to the job workers in a few blocks
// of consecutive items instead of one job per item: a job costs about a microsecond to make,
// take and finish, as much as the prepare or write step of a small Animator. The blocks run
// the items in order; the table lives with the caller until the jobs are waited for.
#pragma once

#include <cstdint>

#include "Runtime/foundation/jobs/JobSystem.h"

struct DirectorJobBlocks
{
    JobForEachFunction function = nullptr;
    void* userData = nullptr;
    int32_t blockCount = 0;
    IndexBlock blocks[kMaxBlockRanges];

    // Schedules function(userData, i) for every i in [0, count) in blocks of at least
    // minimumPerJob items (as many blocks as the workers can share, at most kMaxBlockRanges);
    // fence takes the group. Nothing is scheduled for no items.
    void Schedule(JobGroupHandle& fence, JobForEachFunction itemFunction, void* itemUserData, int32_t count,
                  int32_t minimumPerJob)
    {
        function = itemFunction;
        userData = itemUserData;
        blockCount = count > 0 ? SplitIntoBlocksWithMinimum(blocks, count, minimumPerJob) : 0;
        if (blockCount > 0)
            ScheduleJobForEach(fence, &RunBlock, this, blockCount, nullptr, kJobScheduleImmediate);
    }

private:
    static void RunBlock(void* table, uint32_t block)
    {
        const DirectorJobBlocks& self = *static_cast<const DirectorJobBlocks*>(table);
        const IndexBlock& range = self.blocks[block];
        const uint32_t end = static_cast<uint32_t>(range.m_StartIndex + range.m_Count);
        for (uint32_t i = static_cast<uint32_t>(range.m_StartIndex); i < end; ++i)
            self.function(self.userData, i);
    }
};
