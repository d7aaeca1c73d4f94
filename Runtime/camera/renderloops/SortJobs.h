// Sort jobs of the render loops. Each job sorts [first, last) of its argument by
// introspective sort and then frees the argument (allocated with label TempJobAlloc).
// Jobs run on worker threads over disjoint ranges.
#pragma once

#include <cstdint>

#include "Runtime/camera/RenderSortRecord.h"

template <class T> class dynamic_array;

struct RenderRecordSortJobData
{
    RenderSortRecord* first;
    RenderSortRecord* last;
    int64_t depthBudget;
};

struct KeyedRecordSortJobData
{
    KeyedSortRecord* first;
    KeyedSortRecord* last;
    int64_t depthBudget;
};

// Job arguments under label TempJobAlloc with the record count as depth budget.
RenderRecordSortJobData* CreateRenderRecordSortJobData(RenderSortRecord* first, RenderSortRecord* last);
KeyedRecordSortJobData* CreateKeyedRecordSortJobData(KeyedSortRecord* first, KeyedSortRecord* last);

// Ascending sortGroup, then ascending sortKey, then descending sortPriority.
void SortRenderRecordsJob(void* renderRecordSortJobData);
// Ascending leading key.
void SortKeyedRecordsJob(void* keyedRecordSortJobData);

// Appends one record (capacity doubled when full, starting at 1) and returns it.
RenderSortRecord& PushRenderRecord(dynamic_array<RenderSortRecord>& records, const RenderSortRecord& record);
KeyedSortRecord& PushKeyedRecord(dynamic_array<KeyedSortRecord>& records, const KeyedSortRecord& record);
