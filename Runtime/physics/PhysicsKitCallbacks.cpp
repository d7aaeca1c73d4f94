#include "Runtime/physics/PhysicsKitCallbacks.h"

#include <thread>

#include "Platform/physx/PxScene.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {

NovodexAllocator s_Allocator;
ErrorStream s_ErrorStream;
PhysxJobDispatcher s_Dispatcher;
CompletionTask s_CompletionTasks[2];

void RunKitTask(void* userData)
{
    physx::PxBaseTask* task = static_cast<physx::PxBaseTask*>(userData);
    task->run();
    task->release();
}

} // namespace

void* NovodexAllocator::allocate(size_t size, const char*, const char*, int)
{
    return LabelledMallocWithOptions(size, 16, kMemLabelPhysics, 0, "", __LINE__);
}

void NovodexAllocator::deallocate(void* pointer)
{
    LabelledFree(pointer, kMemLabelPhysics);
}

void ErrorStream::reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    switch (code) {
    case physx::PxErrorCode::eDEBUG_WARNING:
    case physx::PxErrorCode::ePERF_WARNING:
        return;
    case physx::PxErrorCode::eDEBUG_INFO:
        ReportLogMessage(message, 0, "", 0, kLogModeLog, 0, 0, 0);
        return;
    default:
        ReportLogMessage(message, 0, file != nullptr ? file : "", line, kLogModeError, 0, 0, 0);
        return;
    }
}

void PhysxJobDispatcher::submitTask(physx::PxBaseTask& task)
{
    JobGroupHandle handle;
    ScheduleJob(handle, &RunKitTask, &task, kJobScheduleDeferred);
    ForgetJobGroup(handle);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    const int32_t workers = GetJobQueueWorkerCount();
    return workers > 0 ? static_cast<uint32_t>(workers) : 0u;
}

void CompletionTask::Prepare(physx::PxScene& scene)
{
    mTm = scene.getTaskManager();
    mCont = nullptr;
    mRefCount.store(1);
    m_Done.store(false);
    m_Released.store(false);
    m_Scene = &scene;
}

NovodexAllocator& GetNovodexAllocator()
{
    return s_Allocator;
}

ErrorStream& GetPhysicsErrorStream()
{
    return s_ErrorStream;
}

PhysxJobDispatcher& GetPhysxJobDispatcher()
{
    return s_Dispatcher;
}

CompletionTask& GetCompletionTask(int index)
{
    return s_CompletionTasks[index == 1 ? 1 : 0];
}

void SimulateAndWait(physx::PxScene& scene, float step, CompletionTask& task)
{
    task.Prepare(scene);
    scene.simulate(step, &task, nullptr, 0, true);
    // The kit now holds the completion; it runs once the step's last task is done.
    task.removeReference();
    while (!task.IsDone() || !task.IsIdle()) {
        if (!ExecuteOneJobQueueJob())
            std::this_thread::yield();
    }
    scene.fetchResults(true);
}
