// Batched deletion of engine objects. The main thread tears a batch of objects down under
// the object-map mutex; the "BatchDeleteObjects" thread then runs their destructors and
// frees their memory, in submission order. Batches hold at most 256 objects and travel
// through a 1 MiB command stream.
#pragma once

#include <cstddef>
#include <cstdint>

class Object;

const int32_t kMaxDeleteBatchSize = 256;

// A reserved batch: callers fill slots 0 to count - 1 (null allowed).
struct DeleteBatch
{
    int32_t capacity = 0;
    int32_t count = 0;
    Object** slots = nullptr;
    // Set when the batch is deleted on the main thread (no deletion thread, or a batch
    // begun while another one is open); such slots belong to the batch.
    bool deletesInPlace = false;
};

// Reserves room for min(wanted, 256) objects.
void BeginDeleteBatch(DeleteBatch& batch, size_t wanted);
// Tears down every non-null object among the first count slots under the object-map
// mutex, clears the unused slots and hands the batch to the deletion thread.
void FlushDeleteBatch(DeleteBatch& batch);
// Deletes the objects of the ids in batches; ids that no longer resolve are skipped.
void BatchDeleteObjects(const int32_t* instanceIDs, size_t count);

// Engine start-up and shut-down: starts the deletion thread; writes the end record, waits
// until every submitted batch is freed and the thread has ended, then frees the stream.
void InitializeBatchDelete();
void CleanupBatchDelete();
// For runs that must repeat (the fuzz targets): ends the deletion thread once it has freed
// what it was given; from then on every batch is freed on the main thread when it is
// flushed, so each run of one input frees the same objects at the same points.
void DeleteBatchesInPlace();

// Diagnostics: called on the main thread with the capacity of every flushed batch.
typedef void (*DeleteBatchObserver)(int32_t capacity);
void SetDeleteBatchObserver(DeleteBatchObserver observer);
