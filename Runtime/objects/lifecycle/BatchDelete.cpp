#include "Runtime/objects/lifecycle/BatchDelete.h"

#include <cstring>
#include <new>

#include "Runtime/foundation/commandstream/ThreadCommandStream.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/Thread.h"
#include "Runtime/objects/BaseObject.h"

namespace {

const uint32_t kStreamSize = 0x100000;
const MemoryLabel kBatchDeleteLabel = kMemLabelGarbageCollector;

// The thread and its stream share one allocation. The stream has one writer (the main
// thread) and one reader (the deletion thread); the objects in it are no longer in the
// instance-id map, so the deletion thread touches nothing else.
struct BatchDeleteState
{
    Thread thread;
    ThreadCommandStream stream;
};

BatchDeleteState* gState = nullptr;
// A batch reserved in the stream and not yet flushed (main thread only).
bool gStreamBatchOpen = false;
DeleteBatchObserver gObserver = nullptr;

// Records: int32 count; for count > 0, padding to 8 and count object pointers. Count 0
// ends the thread.
void* DeletionThreadMain(void* userData)
{
    ThreadCommandStream& stream = static_cast<BatchDeleteState*>(userData)->stream;
    for (;;) {
        int32_t count = 0;
        if (!stream.ReadValueType(count, 4) || count <= 0) {
            stream.ReleaseReadSpace();
            break;
        }
        const void* data = stream.GetReadDataPointer(static_cast<uint32_t>(count) * sizeof(Object*), 8);
        if (data != nullptr) {
            Object* const* objects = static_cast<Object* const*>(data);
            for (int32_t i = 0; i < count; ++i)
                DeleteObjectStorage(objects[i]);
        }
        stream.ReleaseReadSpace();
    }
    return nullptr;
}

void TearDownSlots(DeleteBatch& batch)
{
    LockInstanceIDMap();
    for (int32_t i = 0; i < batch.count; ++i) {
        if (batch.slots[i] != nullptr)
            batch.slots[i]->Teardown();
    }
    UnlockInstanceIDMap();
    for (int32_t i = batch.count; i < batch.capacity; ++i)
        batch.slots[i] = nullptr;
}

} // namespace

void BeginDeleteBatch(DeleteBatch& batch, size_t wanted)
{
    batch.capacity =
        static_cast<int32_t>(wanted < static_cast<size_t>(kMaxDeleteBatchSize) ? wanted : kMaxDeleteBatchSize);
    batch.count = 0;
    batch.slots = nullptr;
    batch.deletesInPlace = false;
    if (gState != nullptr && !gStreamBatchOpen) {
        ThreadCommandStream& stream = gState->stream;
        // The count is written before the slots are reserved: a reservation that waits for
        // ring space publishes what came before it, and the deletion thread then reads it.
        void* countSlot = stream.GetWriteDataPointer(sizeof(int32_t), 4);
        if (countSlot != nullptr)
            std::memcpy(countSlot, &batch.capacity, sizeof(int32_t));
        void* slots = countSlot != nullptr
                          ? stream.GetWriteDataPointer(static_cast<uint32_t>(batch.capacity) * sizeof(Object*), 8)
                          : nullptr;
        if (slots != nullptr) {
            batch.slots = static_cast<Object**>(slots);
            gStreamBatchOpen = true;
            return;
        }
    }
    // Without a deletion thread, or while another batch is being torn down (a teardown
    // that destroys more objects): the batch is deleted here when flushed.
    batch.deletesInPlace = true;
    batch.slots = static_cast<Object**>(VORLA_MALLOC(
        kBatchDeleteLabel, static_cast<size_t>(batch.capacity > 0 ? batch.capacity : 1) * sizeof(Object*)));
}

void FlushDeleteBatch(DeleteBatch& batch)
{
    if (batch.slots == nullptr)
        return;
    if (batch.count > batch.capacity)
        batch.count = batch.capacity;
    TearDownSlots(batch);
    if (gObserver != nullptr)
        gObserver(batch.capacity);
    if (batch.deletesInPlace) {
        for (int32_t i = 0; i < batch.count; ++i)
            DeleteObjectStorage(batch.slots[i]);
        LabelledFree(batch.slots, kBatchDeleteLabel);
    } else {
        gStreamBatchOpen = false;
        gState->stream.PublishWrites();
    }
    batch = DeleteBatch();
}

void BatchDeleteObjects(const int32_t* instanceIDs, size_t count)
{
    size_t next = 0;
    while (next < count) {
        DeleteBatch batch;
        BeginDeleteBatch(batch, count - next);
        for (int32_t i = 0; i < batch.capacity; ++i)
            batch.slots[i] = Object::IDToPointer(instanceIDs[next + static_cast<size_t>(i)]);
        batch.count = batch.capacity;
        next += static_cast<size_t>(batch.capacity);
        FlushDeleteBatch(batch);
    }
}

void InitializeBatchDelete()
{
    if (gState != nullptr)
        return;
    gState = VorlaNew<BatchDeleteState>(kBatchDeleteLabel);
    gState->stream.CreateStream(ThreadCommandStream::kModeThreadedRing, kStreamSize);
    gState->thread.SetName("BatchDeleteObjects");
    gState->thread.SetPriority(kBelowNormalPriority);
    gState->thread.Run(&DeletionThreadMain, gState);
}

void CleanupBatchDelete()
{
    if (gState == nullptr)
        return;
    gState->stream.WriteValueType<int32_t>(0, 4);
    gState->stream.PublishWrites();
    gState->thread.WaitForExit();
    gState->stream.ReleaseBuffer();
    VorlaDelete(gState, kBatchDeleteLabel);
    gState = nullptr;
    gStreamBatchOpen = false;
}

void DeleteBatchesInPlace()
{
    CleanupBatchDelete();
}

void SetDeleteBatchObserver(DeleteBatchObserver observer)
{
    gObserver = observer;
}
