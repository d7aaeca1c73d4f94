// An operation of the preload manager: a background part run on the preload thread,
// then a main-thread integration step (repeated each frame until it reports done), then
// a completion step once it has left the queue.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/serialization/async/AsyncOperation.h"

enum PreloadOperationState : int32_t
{
    kPreloadOperationQueued = 0,         // waiting for, or in, its background part
    kPreloadOperationBackgroundDone = 1, // waiting for the main thread
    kPreloadOperationDone = 2,
};

class PreloadManagerOperation : public AsyncOperation
{
public:
    // One reference (the creator's), state 0, priority 0, progress 0.
    PreloadManagerOperation();
    ~PreloadManagerOperation() override;

    bool IsDone() override { return GetState() == kPreloadOperationDone; }
    float GetProgress() override { return m_Progress.load(std::memory_order_acquire); }
    int GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // The background part, on the preload thread.
    virtual void Perform() {}
    // A main-thread step within the time budget (milliseconds); true when integrated.
    virtual bool IntegrateMainThread(float timeBudgetMs)
    {
        (void)timeBudgetMs;
        return true;
    }
    // On the main thread, after the operation left the queue and before it is done.
    virtual void IntegrationComplete() {}

    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    void SetState(int32_t state) { m_State.store(state, std::memory_order_release); }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }

private:
    std::atomic<int32_t> m_State;
    std::atomic<int32_t> m_Priority;
    std::atomic<float> m_Progress;
};
