// The native record of a running coroutine: listed in its behaviour, reference-counted by
// the waits that will resume it, each resumption a delayed call addressed to the behaviour.
#pragma once

#include <cstdint>

#include "Runtime/scripting/ScriptingObjectHandles.h"
#include "Runtime/scripting/managed/ManagedTypes.h"

class ScriptBehaviour;
class Object;
class AsyncOperation;

struct ScriptCoroutine
{
    ScriptCoroutine* next = nullptr;
    ScriptCoroutine* previous = nullptr;
    ScriptingObjectPtr enumerator = nullptr;
    ScriptingGCHandle handle = 0;
    ScriptingMethodPtr method = nullptr;
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    ScriptBehaviour* owner = nullptr;
    int32_t refCount = 1;
    bool referencedByManaged = false;
    bool finished = false;
    bool listed = false;
    ScriptCoroutine* waiter = nullptr;
    ScriptCoroutine* waitingFor = nullptr;
    AsyncOperation* asyncOperation = nullptr;
    bool nested = false;

    bool IsInList() const { return listed; }
    void Run();
    void ProcessCurrent();
    void HandleYieldedValue(ScriptingObjectPtr value);
    void Stop();
    // Drops one reference; at zero the record unlinks and goes (unless a managed object
    // still holds it).
    static void Release(void* coroutine);
    // Delayed-call target of every scheduled step.
    static int ContinueFromBehaviour(Object* behaviour, void* coroutine);
    // The managed Coroutine object was collected. On another thread the record is only
    // queued; the main thread releases it at its next coroutine step or behaviour clean-up.
    static void ReleaseFromManaged(ScriptCoroutine* coroutine);
    // Releases the records queued by the collector's thread (main thread).
    static void ReleaseQueuedFromManaged();
    // Number of live records (tests and leak checks).
    static int32_t LiveCount();

    void Schedule(int mode, float delay);
    void Unlink();
};

// A managed Coroutine object holding the record; null for null.
ScriptingObjectPtr CreateManagedCoroutine(ScriptCoroutine* coroutine);
ScriptCoroutine* ManagedCoroutineRecord(ScriptingObjectPtr coroutine);
