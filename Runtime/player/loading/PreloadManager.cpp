#include "Runtime/player/loading/PreloadManager.h"

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"
#include "Runtime/player/loading/AsyncUploadsForFrame.h"
#include "Runtime/player/loading/LoadSceneOperation.h"
#include "Runtime/player/loading/PreloadManagerOperation.h"
#include "Runtime/player/loop/PlayerLoop.h"

namespace {
StaticObject<PreloadManager> g_PreloadManager(kMemLabelManager, "Loading", "PreloadManager",
                                              StaticObjectHolder::kCreateManually, 0);

// No budget: a synchronous wait integrates each operation in one go.
constexpr float kUnlimitedTimeBudgetMs = 1.0e30f;
} // namespace

PreloadManager::PreloadManager() : m_Queue(kMemLabelManager), m_ThreadStarted(false), m_Quit(false), m_Completing(false)
{
    m_Thread.SetName("VorlaPreload");
    m_Thread.SetTempMemorySize(kPreloadTempMemorySize);
}

PreloadManager::~PreloadManager()
{
    StopThread();
    ReleaseQueue();
}

void PreloadManager::StopThread()
{
    bool started;
    {
        MutexAutoLock lock(m_QueueMutex);
        m_Quit = true;
        started = m_ThreadStarted;
        m_ThreadStarted = false;
    }
    // The thread looks at the quit flag between operations: a background part under way
    // runs to its end first.
    if (started) {
        m_Thread.SignalQuit();
        m_WakeThread.Signal();
        m_Thread.WaitForExit();
    }
}

void PreloadManager::ReleaseQueue()
{
    dynamic_array<PreloadManagerOperation*> queue(kMemLabelTempAlloc);
    {
        MutexAutoLock lock(m_QueueMutex);
        queue.swap(m_Queue);
    }
    for (PreloadManagerOperation* operation : queue)
        operation->Release();
}

void PreloadManager::StopForQuit()
{
    StopThread();
    // Only the oldest operation can have run its background part.
    PreloadManagerOperation* operation = PeekOldest();
    if (operation != nullptr && operation->GetState() == kPreloadOperationBackgroundDone) {
        while (!operation->IntegrateMainThread(kUnlimitedTimeBudgetMs)) {
        }
        Complete(operation);
    }
    ReleaseQueue();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    if (operation == nullptr)
        return;
    bool start = false;
    {
        MutexAutoLock lock(m_QueueMutex);
        // After the stop at quit nothing would run it: a wait for it would never end.
        if (m_Quit)
            return;
        operation->AddRef();
        m_Queue.push_back(operation);
        if (!m_ThreadStarted) {
            m_ThreadStarted = true;
            start = true;
        }
    }
    if (start)
        m_Thread.Run(&PreloadManager::PreloadThreadEntry, this);
    m_WakeThread.Signal();
}

void* PreloadManager::PreloadThreadEntry(void* self)
{
    static_cast<PreloadManager*>(self)->PreloadThreadLoop();
    return nullptr;
}

void PreloadManager::PreloadThreadLoop()
{
    for (;;) {
        PreloadManagerOperation* operation = nullptr;
        {
            MutexAutoLock lock(m_QueueMutex);
            if (m_Quit)
                return;
            // Only the oldest operation runs; the thread is the only one that moves an
            // operation out of state 0, so it is never run twice.
            if (!m_Completing && !m_Queue.empty() && m_Queue[0]->GetState() == kPreloadOperationQueued)
                operation = m_Queue[0];
        }
        if (operation == nullptr) {
            m_WakeThread.WaitForSignal();
            continue;
        }
        operation->Perform();
        operation->SetState(kPreloadOperationBackgroundDone);
        if (BaseAllocator* temp = GetMemoryManager().GetTempAllocator())
            temp->FrameMaintenance(false);
        m_BackgroundDone.Signal();
    }
}

PreloadManagerOperation* PreloadManager::PeekOldest()
{
    MutexAutoLock lock(m_QueueMutex);
    return m_Queue.empty() ? nullptr : m_Queue[0];
}

int32_t PreloadManager::CountThroughMustCompleteScene()
{
    MutexAutoLock lock(m_QueueMutex);
    for (size_t i = 0; i < m_Queue.size(); ++i) {
        PreloadManagerOperation* operation = m_Queue[i];
        // An operation held back by its script stops the queue: nothing behind it can finish.
        if (!operation->GetAllowSceneActivation())
            return 0;
        const auto* scene = dynamic_cast<const LoadSceneOperation*>(operation);
        if (scene != nullptr && scene->GetMustCompleteNextFrame())
            return static_cast<int32_t>(i + 1);
    }
    return 0;
}

size_t PreloadManager::GetQueueSize()
{
    MutexAutoLock lock(m_QueueMutex);
    return m_Queue.size();
}

void PreloadManager::Complete(PreloadManagerOperation* operation)
{
    {
        MutexAutoLock lock(m_QueueMutex);
        m_Queue.erase(m_Queue.begin());
        m_Completing = true;
    }
    operation->IntegrationComplete();
    operation->SetState(kPreloadOperationDone);
    operation->InvokeCompletionCallback();
    operation->Release();
    {
        MutexAutoLock lock(m_QueueMutex);
        m_Completing = false;
    }
    // The next operation's background part starts once this one is finished.
    m_WakeThread.Signal();
}

void PreloadManager::UpdatePreloading()
{
    // Steps outside the player loop (waits that block the main thread) keep the texture
    // uploads going; inside it the loop runs its own slice once per frame.
    if (!IsInsidePlayerLoop())
        ProcessAsyncUploadsForFrame();
    // A scene loaded by LoadScene completes at the next frame: its background part and
    // those of the operations queued before it are waited for, and each is integrated
    // whole, however long that takes.
    for (int32_t ahead = CountThroughMustCompleteScene(); ahead > 0; --ahead) {
        PreloadManagerOperation* operation = PeekOldest();
        while (operation->GetState() != kPreloadOperationBackgroundDone)
            m_BackgroundDone.WaitForSignal();
        while (!operation->IntegrateMainThread(kUnlimitedTimeBudgetMs)) {
        }
        Complete(operation);
    }
    if (m_FrameLocked) {
        // The operations queued so far, oldest first, up to one its script holds back.
        for (size_t count = GetQueueSize(); count > 0; --count) {
            PreloadManagerOperation* operation = PeekOldest();
            if (operation == nullptr || !operation->GetAllowSceneActivation())
                return;
            while (operation->GetState() != kPreloadOperationBackgroundDone)
                m_BackgroundDone.WaitForSignal();
            while (!operation->IntegrateMainThread(kUnlimitedTimeBudgetMs)) {
            }
            Complete(operation);
        }
        return;
    }
    PreloadManagerOperation* operation = PeekOldest();
    if (operation == nullptr)
        return;
    if (operation->GetState() != kPreloadOperationBackgroundDone)
        return;
    if (!operation->IntegrateMainThread(kIntegrationTimeBudgetMs) || !operation->GetAllowSceneActivation())
        return;
    Complete(operation);
}

void PreloadManager::WaitForAllOperations()
{
    while (PreloadManagerOperation* operation = PeekOldest()) {
        if (operation->GetState() != kPreloadOperationBackgroundDone) {
            // A signal left over from an earlier operation only costs one more look.
            m_BackgroundDone.WaitForSignal();
            continue;
        }
        while (!operation->IntegrateMainThread(kUnlimitedTimeBudgetMs)) {
        }
        Complete(operation);
    }
}

PreloadManager* GetPreloadManagerPtr()
{
    return g_PreloadManager.Get();
}

PreloadManager& GetPreloadManager()
{
    if (g_PreloadManager.Get() == nullptr)
        g_PreloadManager.Create();
    return *g_PreloadManager.Get();
}
