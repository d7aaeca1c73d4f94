// An asynchronous request that scripts can wait for: reference counted across threads,
// with a completion callback run once when the operation finishes.
#pragma once

#include "Runtime/foundation/threads/ThreadSharedObject.h"
#include "Runtime/serialization/async/AsyncCompletionCallback.h"

class AsyncOperation : public ThreadSharedObject
{
public:
    AsyncOperation() = default;
    // A callback that never ran still gets its cleanup, so its user data is not lost.
    ~AsyncOperation() override;

    virtual bool IsDone() = 0;
    // 0 to 1.
    virtual float GetProgress() = 0;
    virtual int GetPriority() = 0;
    virtual void SetPriority(int priority) = 0;
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}
    // Drops one reference; the last one deletes the operation.
    virtual void Release() { ThreadSharedObject::Release(); }

    AsyncCompletionCallback& GetCompletionCallback() { return m_CompletionCallback; }
    // Coroutines take the callback over: all its values become null or 0.
    void ClearCompletionCallback() { m_CompletionCallback = AsyncCompletionCallback(); }
    void InvokeCompletionCallback() { m_CompletionCallback.Invoke(); }

private:
    AsyncCompletionCallback m_CompletionCallback;
};
