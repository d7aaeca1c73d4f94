// System.Threading.ThreadPool and Thread.Sleep. The pool runs work items in order of
// arrival on a few named worker threads ("Tarnic Pool N"), started on first use and
// attached to the managed runtime for their whole life. A work item that raises a managed
// exception is logged and the worker goes on.
#pragma once

#include <cstdint>

#include "Platform/tarnic/delegates/TarnicDelegate.h"

namespace System::Threading {

class WaitCallback : public DelegateOf<void(Ref<Object>)>
{
    TARNIC_DELEGATE(WaitCallback, void(Ref<Object>))
};

class ThreadPool final : public Object
{
    TARNIC_CLASS(ThreadPool, Object)

    static constexpr int32_t kWorkerCount = 2;

    // Queues callback(state); a null callback raises System.ArgumentNullException.
    static bool QueueUserWorkItem(Ref<WaitCallback> callback, Ref<Object> state);
    // Work items queued or running (for tests and shut-down).
    static int32_t GetPendingCount();
};

class Thread final : public Object
{
    TARNIC_CLASS(Thread, Object)

    // Sleeps the calling thread; a negative time other than -1 raises
    // System.ArgumentOutOfRangeException (-1 is not supported here and raises too).
    static void Sleep(int32_t milliseconds);
};

} // namespace System::Threading
