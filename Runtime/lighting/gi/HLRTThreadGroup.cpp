#include "Runtime/lighting/gi/HLRTThreadGroup.h"

#include <algorithm>
#include <new>

#include "Platform/system/ProcessorCount.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/Thread.h"
#include "Runtime/lighting/LightmapSettings.h"

namespace {
template <class T, class... Args> T* NewGI(Args&&... args)
{
    return new (VORLA_MALLOC_ALIGNED(kMemLabelGI, sizeof(T), 16)) T(static_cast<Args&&>(args)...);
}
template <class T> void DeleteGI(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    VORLA_FREE(kMemLabelGI, object);
}
} // namespace

HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount)
    : m_ThreadCount(threadCount), m_Threads(kMemLabelGI), m_WorkerData(kMemLabelGI)
{
}

HLRTThreadGroup* HLRTThreadGroup::Create(int32_t threadCount)
{
    return new (VORLA_MALLOC_ALIGNED(kMemLabelGI, sizeof(HLRTThreadGroup), 16)) HLRTThreadGroup(threadCount);
}

void HLRTThreadGroup::Release()
{
    DeleteGI(this);
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    StopThreads();
}

void HLRTThreadGroup::LaunchThreads()
{
    StopThreads();
    const size_t count = size_t(std::max(GetNumThreads(), 0));
    m_Threads.resize(count);
    m_WorkerData.resize(count);
    for (size_t i = 0; i < count; ++i) {
        m_Threads[i] = NewGI<Thread>();
        m_WorkerData[i] = NewGI<WorkerThreadData>();
    }
    PrintfConsole("Setting up %d worker threads for Enlighten.\n", GetNumThreads());
    for (size_t i = 0; i < count; ++i) {
        WorkerThreadData* data = m_WorkerData[i];
        data->task = nullptr;
        data->thread = m_Threads[i];
        data->start.Reset();
        m_Threads[i]->SetName("EnlightenWorker");
        // One step below the default. Set here rather than by the worker itself: the thread
        // object's own bookkeeping after starting the thread would race with it.
        m_Threads[i]->SetPriority(kBelowNormalPriority);
        m_Threads[i]->Run(&HLRTThreadGroup::WorkerLoop, data, 0, -1);
    }
}

void* HLRTThreadGroup::WorkerLoop(void* argument)
{
    WorkerThreadData* data = static_cast<WorkerThreadData*>(argument);
    Thread* thread = data->thread;
    PrintfConsole("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(pthread_self()),
                  thread->GetPriority());
    while (!thread->IsQuitSignaled()) {
        data->start.WaitForSignal();
        if (thread->IsQuitSignaled())
            break;
        if (data->task != nullptr)
            Enlighten::RunTask(*data->task);
        data->task = nullptr;
        data->start.Reset();
        data->done.Signal();
    }
    return nullptr;
}

void HLRTThreadGroup::StopThreads()
{
    for (size_t i = 0; i < m_Threads.size(); ++i) {
        if (m_Threads[i] == nullptr)
            continue;
        m_Threads[i]->SignalQuit();
        if (i < m_WorkerData.size() && m_WorkerData[i] != nullptr)
            m_WorkerData[i]->start.Signal();
        m_Threads[i]->WaitForExit();
    }
    for (size_t i = 0; i < m_Threads.size(); ++i) {
        DeleteGI(m_Threads[i]);
        m_Threads[i] = nullptr;
    }
    for (size_t i = 0; i < m_WorkerData.size(); ++i) {
        DeleteGI(m_WorkerData[i]);
        m_WorkerData[i] = nullptr;
    }
}

void HLRTThreadGroup::ExecuteTasks(Enlighten::TaskRecord* tasks)
{
    const size_t count = size_t(std::max(GetNumThreads(), 0));
    const auto worker = [this](size_t i) { return i < m_WorkerData.size() ? m_WorkerData[i] : nullptr; };
    for (size_t i = 0; i < count; ++i) {
        WorkerThreadData* data = worker(i);
        if (data == nullptr)
            continue;
        data->task = &tasks[i];
        data->done.Reset();
        data->start.Signal();
    }
    // A task without a running worker (the threads were not launched) runs here.
    for (size_t i = 0; i < count; ++i) {
        if (worker(i) == nullptr)
            Enlighten::RunTask(tasks[i]);
    }
    for (size_t i = 0; i < count; ++i) {
        if (WorkerThreadData* data = worker(i))
            data->done.WaitForSignal();
    }
}

int32_t CalculateWorkerThreadCount(int32_t processorCount, const int32_t* runtimeCPUUsage)
{
    float usage = (runtimeCPUUsage != nullptr ? static_cast<float>(*runtimeCPUUsage) : 25.0f) / 100.0f;
    usage = std::clamp(usage, 0.0f, 1.0f);
    int32_t count = static_cast<int32_t>(static_cast<float>(processorCount) * usage);
    count = std::min(count, processorCount);
    return count < 2 ? 1 : count;
}

int32_t CalculateWorkerThreadCount()
{
    const LightmapSettings* settings = GetLightmapSettings();
    int32_t usage = 0;
    if (settings != nullptr)
        usage = settings->GetRuntimeCPUUsage();
    return CalculateWorkerThreadCount(GetProcessorCount(), settings != nullptr ? &usage : nullptr);
}
