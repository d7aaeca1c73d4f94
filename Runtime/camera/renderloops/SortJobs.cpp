#include "Runtime/camera/renderloops/SortJobs.h"

#include <algorithm>
#include <utility>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
// Ranges of at most this many records are finished by insertion sort.
const ptrdiff_t kInsertionSortThreshold = 31;
// Above this many records the pivot is Tukey's ninther.
const ptrdiff_t kNintherThreshold = 64;

struct RenderRecordLess
{
    bool operator()(const RenderSortRecord& a, const RenderSortRecord& b) const
    {
        if (a.sortGroup != b.sortGroup)
            return a.sortGroup < b.sortGroup;
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.sortPriority > b.sortPriority;
    }
};

struct KeyedRecordLess
{
    bool operator()(const KeyedSortRecord& a, const KeyedSortRecord& b) const { return a.key < b.key; }
};

template <class T, class Less> T* MedianOfThree(T* a, T* b, T* c, Less less)
{
    if (less(*a, *b)) {
        if (less(*b, *c))
            return b;
        return less(*a, *c) ? c : a;
    }
    if (less(*a, *c))
        return a;
    return less(*b, *c) ? c : b;
}

template <class T, class Less> void InsertionSort(T* first, T* last, Less less)
{
    for (T* i = first + 1; i < last; ++i) {
        T value = *i;
        T* j = i;
        for (; j > first && less(value, *(j - 1)); --j)
            *j = *(j - 1);
        *j = value;
    }
}

// Hoare partition around the pivot moved to the front; returns the start of the upper part.
// Both parts are non-empty, so every step makes progress.
template <class T, class Less> T* Partition(T* first, T* last, T* pivot, Less less)
{
    std::swap(*first, *pivot);
    const T value = *first;
    T* i = first - 1;
    T* j = last;
    while (true) {
        do
            ++i;
        while (less(*i, value));
        do
            --j;
        while (less(value, *j));
        if (i >= j)
            return j + 1;
        std::swap(*i, *j);
    }
}

template <class T, class Less> void IntroSort(T* first, T* last, int64_t budget, Less less)
{
    while (last - first > kInsertionSortThreshold && budget > 0) {
        const ptrdiff_t count = last - first;
        T* middle = first + count / 2;
        T* pivot;
        if (count > kNintherThreshold) {
            const ptrdiff_t step = count / 8;
            T* low = MedianOfThree(first, first + step, first + 2 * step, less);
            T* mid = MedianOfThree(middle - step, middle, middle + step, less);
            T* high = MedianOfThree(last - 1 - 2 * step, last - 1 - step, last - 1, less);
            pivot = MedianOfThree(low, mid, high, less);
        } else
            pivot = MedianOfThree(first, middle, last - 1, less);
        T* cut = Partition(first, last, pivot, less);
        budget = budget / 4 + budget / 2;
        // Recurse into the smaller part, loop on the larger.
        if (cut - first < last - cut) {
            IntroSort(first, cut, budget, less);
            first = cut;
        } else {
            IntroSort(cut, last, budget, less);
            last = cut;
        }
    }
    if (last - first > kInsertionSortThreshold) {
        std::make_heap(first, last, less);
        std::sort_heap(first, last, less);
    } else if (last - first > 1)
        InsertionSort(first, last, less);
}

template <class Data, class Less> void RunSortJob(void* userData, Less less)
{
    Data* data = static_cast<Data*>(userData);
    if (data->first != nullptr && data->last > data->first)
        IntroSort(data->first, data->last, data->depthBudget, less);
    VORLA_FREE(kMemLabelTempJobAlloc, data);
}

template <class Data, class T> Data* CreateSortJobData(T* first, T* last)
{
    Data* data = static_cast<Data*>(VORLA_MALLOC(kMemLabelTempJobAlloc, sizeof(Data)));
    data->first = first;
    data->last = last;
    data->depthBudget = last - first;
    return data;
}
} // namespace

RenderRecordSortJobData* CreateRenderRecordSortJobData(RenderSortRecord* first, RenderSortRecord* last)
{
    return CreateSortJobData<RenderRecordSortJobData>(first, last);
}

KeyedRecordSortJobData* CreateKeyedRecordSortJobData(KeyedSortRecord* first, KeyedSortRecord* last)
{
    return CreateSortJobData<KeyedRecordSortJobData>(first, last);
}

void SortRenderRecordsJob(void* renderRecordSortJobData)
{
    RunSortJob<RenderRecordSortJobData>(renderRecordSortJobData, RenderRecordLess());
}

void SortKeyedRecordsJob(void* keyedRecordSortJobData)
{
    RunSortJob<KeyedRecordSortJobData>(keyedRecordSortJobData, KeyedRecordLess());
}

RenderSortRecord& PushRenderRecord(dynamic_array<RenderSortRecord>& records, const RenderSortRecord& record)
{
    records.push_back(record);
    return records.back();
}

KeyedSortRecord& PushKeyedRecord(dynamic_array<KeyedSortRecord>& records, const KeyedSortRecord& record)
{
    records.push_back(record);
    return records.back();
}
