// The completion callback of an asynchronous operation: called once with its target
// object (when that still exists) and user data, followed by the cleanup of the user data.
#pragma once

#include <cstdint>

class Object;

class AsyncCompletionCallback
{
public:
    typedef void (*Callback)(Object* target, void* userData);
    typedef void (*Cleanup)(void* userData);

    // Keeps the target by instance id (0 without target).
    void Set(Callback callback, Cleanup cleanup, void* userData, Object* target);
    // When a callback is set: the callback with the resolved target (only when it still
    // exists), then the cleanup, then the callback is cleared.
    void Invoke();
    // When a callback is set: only the cleanup, then the callback is cleared.
    void InvokeCleanupOnly();
    bool IsSet() const { return m_Callback != nullptr; }

private:
    Callback m_Callback = nullptr;
    Cleanup m_Cleanup = nullptr;
    void* m_UserData = nullptr;
    int32_t m_TargetInstanceID = 0;
};
