// The engine's thread group for the GI kit's parallel tasks: a pool of "EnlightenWorker"
// threads, each idle on its start semaphore until ExecuteTasks hands it a task, and
// signalling its done semaphore when the task has run.
#pragma once

#include <cstdint>

#include "Platform/enlighten/EnlightenUpdate.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/threads/Semaphore.h"

class Thread;

struct WorkerThreadData
{
    Thread* thread = nullptr;
    const Enlighten::TaskRecord* task = nullptr;
    Semaphore start;
    Semaphore done;
};

class HLRTThreadGroup : public Enlighten::IThreadGroup
{
public:
    // The count is kept as given.
    static HLRTThreadGroup* Create(int32_t threadCount);

    void Release() override;
    ~HLRTThreadGroup() override;
    // Stops running threads, then starts one per worker.
    void LaunchThreads() override;
    // Asks every thread to quit and waits for it; nothing when none runs.
    void StopThreads() override;
    int32_t GetNumThreads() const override { return m_ThreadCount; }
    // Hands task i to worker i and returns when all have finished; tasks without a
    // launched worker run on the calling thread.
    void ExecuteTasks(Enlighten::TaskRecord* tasks) override;

    Thread* GetThread(int32_t index) const
    {
        return size_t(index) < m_Threads.size() ? m_Threads[size_t(index)] : nullptr;
    }

private:
    explicit HLRTThreadGroup(int32_t threadCount);
    static void* WorkerLoop(void* data);

    int32_t m_ThreadCount;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<WorkerThreadData*> m_WorkerData;
};

// The worker count for the processor count and the active lightmap settings' runtime CPU
// usage in percent (25 without settings): processors x usage / 100 with the fraction
// clamped to [0, 1], truncated, at most the processors and at least 1.
int32_t CalculateWorkerThreadCount(int32_t processorCount, const int32_t* runtimeCPUUsage);
// The same for the active LightmapSettings and this machine's processors.
int32_t CalculateWorkerThreadCount();
