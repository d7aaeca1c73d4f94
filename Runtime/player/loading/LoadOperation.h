// Loads a batch of stored objects by instance id: reads them on the preload thread, then
// registers and wakes them on the main thread. The ids of the objects read (with those
// they pulled in through references) pass from the loading thread to the main thread
// through a lock-free queue, in wake-up bucket order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/player/loading/PreloadManagerOperation.h"

class AtomicQueue;
class AtomicNodePool;

class LoadOperation : public PreloadManagerOperation
{
public:
    LoadOperation(const int32_t* instanceIDs, size_t count);
    ~LoadOperation() override;

    // LoadObjects, then the ids of every object waiting for integration into the queue.
    void Perform() override;
    // Takes the queued ids, then registers and wakes their objects; always done at once.
    bool IntegrateMainThread(float timeBudgetMs) override;

private:
    dynamic_array<int32_t> m_InstanceIDs;
    AtomicNodePool* m_NodePool;
    AtomicQueue* m_LoadedIDs;
};
