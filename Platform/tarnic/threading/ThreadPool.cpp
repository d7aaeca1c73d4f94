#include "Platform/tarnic/threading/ThreadPool.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "Platform/system/PlatformThread.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

namespace System::Threading {

// One queued call: kept reachable by a pinned handle while it waits.
class WorkItem final : public Object
{
    TARNIC_CLASS(WorkItem, Object)
    Ref<WaitCallback> m_Callback;
    Ref<Object> m_State;
};

namespace {

// The pool's shared state, guarded by m_Mutex. Made once and never destroyed, so that
// workers blocked in a wait at process exit never see it torn down.
struct Pool
{
    std::mutex m_Mutex;
    std::condition_variable m_Ready;
    std::deque<TarnicGCHandle> m_Queue;
    int32_t m_Pending = 0;
    bool m_Started = false;
};

Pool& GetPool()
{
    static Pool* pool = new Pool();
    return *pool;
}

void RunItem(WorkItem* item)
{
    try {
        item->m_Callback->Invoke(item->m_State);
    } catch (const TarnicExceptionWrapper& wrapper) {
        Ref<String> text = wrapper.GetException()->ToString();
        const std::string message =
            "Unhandled exception in a thread-pool work item: " + tarnic_string_to_utf8(text.Get());
        tarnic_log(0, "%s", message.c_str());
    }
}

void WorkerMain(int32_t index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "Tarnic Pool %d", static_cast<int>(index));
    PlatformSetCurrentThreadName(name);
    tarnic_thread_attach();
    Pool& pool = GetPool();
    for (;;) {
        TarnicGCHandle handle;
        {
            std::unique_lock<std::mutex> lock(pool.m_Mutex);
            pool.m_Ready.wait(lock, [&] { return !pool.m_Queue.empty(); });
            handle = pool.m_Queue.front();
            pool.m_Queue.pop_front();
        }
        WorkItem* item = static_cast<WorkItem*>(tarnic_gchandle_get_target(handle));
        RunItem(item);
        tarnic_gchandle_free(handle);
        std::lock_guard<std::mutex> lock(pool.m_Mutex);
        --pool.m_Pending;
    }
}

} // namespace

bool ThreadPool::QueueUserWorkItem(Ref<WaitCallback> callback, Ref<Object> state)
{
    if (!callback)
        tarnic_raise_argument_null("callBack");
    WorkItem* item = TarnicNew<WorkItem>();
    item->m_Callback = callback;
    item->m_State = state;
    const TarnicGCHandle handle = tarnic_gchandle_new_pinned(item);
    Pool& pool = GetPool();
    {
        std::lock_guard<std::mutex> lock(pool.m_Mutex);
        if (!pool.m_Started) {
            for (int32_t i = 0; i < kWorkerCount; ++i)
                std::thread(&WorkerMain, i).detach();
            pool.m_Started = true;
        }
        pool.m_Queue.push_back(handle);
        ++pool.m_Pending;
    }
    pool.m_Ready.notify_one();
    return true;
}

int32_t ThreadPool::GetPendingCount()
{
    Pool& pool = GetPool();
    std::lock_guard<std::mutex> lock(pool.m_Mutex);
    return pool.m_Pending;
}

void Thread::Sleep(int32_t milliseconds)
{
    if (milliseconds < 0)
        tarnic_raise_argument_out_of_range("millisecondsTimeout", "Number must be non-negative.");
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace System::Threading

using namespace System::Threading;

TARNIC_DEFINE_DELEGATE(System::Threading::WaitCallback, "System.Threading", "WaitCallback")
TARNIC_DEFINE_CLASS(System::Threading::WorkItem, "System.Threading", "QueueUserWorkItemCallback",
                    [](TarnicClassBuilder& b) {
                        b.Field("_callback", &WorkItem::m_Callback, kTarnicFieldPrivate);
                        b.Field("_state", &WorkItem::m_State, kTarnicFieldPrivate);
                    })
TARNIC_DEFINE_CLASS(System::Threading::ThreadPool, "System.Threading", "ThreadPool",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, ThreadPool, QueueUserWorkItem); })
TARNIC_DEFINE_CLASS(System::Threading::Thread, "System.Threading", "Thread",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, Thread, Sleep); })
