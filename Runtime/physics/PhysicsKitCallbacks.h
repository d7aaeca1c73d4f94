// The engine objects the physics kit is configured with: labelled engine allocation, the
// engine log for kit errors, engine jobs for kit tasks, and the completion task that tells
// the main thread a simulation step has finished.
#pragma once

#include <atomic>

#include "Platform/physx/PxFoundation.h"
#include "Platform/physx/PxTask.h"

namespace physx {
class PxScene;
}

class NovodexAllocator : public physx::PxAllocatorCallback
{
public:
    // kMemLabelPhysics, alignment 16.
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* pointer) override;
};

class ErrorStream : public physx::PxErrorCallback
{
public:
    // Debug and performance warnings are dropped, debug info is a plain log message, the
    // rest errors with the kit's file and line.
    void reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};

class PhysxJobDispatcher : public physx::PxCpuDispatcher
{
public:
    // One engine job that runs the task and then releases it; nobody waits on its fence.
    void submitTask(physx::PxBaseTask& task) override;
    uint32_t getWorkerCount() const override;
};

class CompletionTask : public physx::PxLightCpuTask
{
public:
    ~CompletionTask() override { mTm = nullptr; }
    void run() override { m_Done.store(true, std::memory_order_release); }
    const char* getName() const override { return "Completion Task"; }
    // The job that ran the task is through with it once it has released it.
    void release() override
    {
        PxLightCpuTask::release();
        m_Released.store(true, std::memory_order_release);
    }

    // Prepares the task for one step of scene (reference count 1, not done).
    void Prepare(physx::PxScene& scene);
    // Set from the thread that runs the task, polled by the main thread.
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    // Done and released: the task may be prepared again.
    bool IsIdle() const { return m_Released.load(std::memory_order_acquire); }
    physx::PxScene* GetScene() const { return m_Scene; }

private:
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Released{true};
    physx::PxScene* m_Scene = nullptr;
};

NovodexAllocator& GetNovodexAllocator();
ErrorStream& GetPhysicsErrorStream();
PhysxJobDispatcher& GetPhysxJobDispatcher();
// 0: the physics scene's, 1: the cloth scene's.
CompletionTask& GetCompletionTask(int index);

// Starts a step of the scene with the completion task, then runs queued engine jobs on
// the calling thread until the task has run, then fetches the results (blocking).
void SimulateAndWait(physx::PxScene& scene, float step, CompletionTask& task);
