#include "Runtime/scripting/behaviour/ScriptCoroutine.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/serialization/async/AsyncOperation.h"

namespace {

const int kStepNextFrame = kDelayedCallFrame | kDelayedCallNextFrame;
const int32_t kCoroutineLogMode = 4;
const int32_t kCoroutineErrorMode = 1;

std::atomic<int32_t> gLiveRecords{0};

// Records whose managed object the collector finalized on its own thread; the main thread
// releases them. Guarded by gQueueMutex.
std::mutex gQueueMutex;
std::vector<ScriptCoroutine*>* gQueued = nullptr;

int32_t OwnerID(const ScriptCoroutine& coroutine)
{
    return coroutine.owner != nullptr ? coroutine.owner->GetInstanceID() : 0;
}

void DeleteRecord(ScriptCoroutine* coroutine)
{
    delete coroutine;
    gLiveRecords.fetch_sub(1, std::memory_order_relaxed);
}

bool MatchByMethodName(void* userData, void* name)
{
    ScriptCoroutine* coroutine = static_cast<ScriptCoroutine*>(userData);
    return coroutine->method != nullptr &&
           std::strcmp(ManagedMethodGetName(coroutine->method), static_cast<const char*>(name)) == 0;
}

bool MatchByEnumerator(void* userData, void* enumerator)
{
    ScriptCoroutine* coroutine = static_cast<ScriptCoroutine*>(userData);
    return coroutine->enumerator == enumerator ||
           (coroutine->nested && coroutine->waiter != nullptr && coroutine->waiter->enumerator == enumerator);
}

bool MatchRecord(void* userData, void* record)
{
    ScriptCoroutine* coroutine = static_cast<ScriptCoroutine*>(userData);
    return coroutine == record || (coroutine->nested && coroutine->waiter == record);
}

// The operation's continuation has run (or was dropped): the coroutine no longer waits for
// it, so neither a later Stop nor the last Release may count its reference again.
void DropOperation(ScriptCoroutine& coroutine)
{
    if (AsyncOperation* operation = coroutine.asyncOperation) {
        coroutine.asyncOperation = nullptr;
        operation->Release();
    }
}

void ReleaseOperationHeld(void* coroutine)
{
    DropOperation(*static_cast<ScriptCoroutine*>(coroutine));
    ScriptCoroutine::Release(coroutine);
}

void ContinueFromOperation(Object* behaviour, void* coroutine)
{
    DropOperation(*static_cast<ScriptCoroutine*>(coroutine));
    ScriptCoroutine::ContinueFromBehaviour(behaviour, coroutine);
}

} // namespace

int32_t ScriptCoroutine::LiveCount()
{
    return gLiveRecords.load(std::memory_order_relaxed);
}

void ScriptCoroutine::Unlink()
{
    if (!listed)
        return;
    if (previous != nullptr)
        previous->next = next;
    else if (owner != nullptr)
        owner->m_Coroutines = next;
    if (next != nullptr)
        next->previous = previous;
    next = previous = nullptr;
    listed = false;
}

void ScriptCoroutine::Schedule(int mode, float delay)
{
    ++refCount;
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CallDelayed(&ScriptCoroutine::ContinueFromBehaviour, OwnerID(*this), delay, this, 0.0f,
                             &ScriptCoroutine::Release, mode);
    else
        Release(this);
}

void ScriptCoroutine::Run()
{
    ++refCount;
    bool more = false;
    bool raised = false;
    {
        const EngineScriptingClasses& engine = GetEngineScriptingClasses();
        ScriptingInvocation invocation(engine.Method(engine.setupCoroutine_InvokeMoveNext));
        invocation.m_ObjectInstanceIDContextForException = OwnerID(*this);
        invocation.m_Arguments.PushObject(enumerator);
        invocation.m_Arguments.PushIntPtr(&more);
        ScriptingObjectPtr exception = nullptr;
        invocation.Call(&exception);
        raised = exception != nullptr;
    }
    const int32_t count = refCount;
    Release(this);
    if (count == 1)
        return;
    if (raised)
        return;
    if (!more) {
        if (ScriptCoroutine* waiting = waiter) {
            waiter = nullptr;
            waiting->waitingFor = nullptr;
            if (waiting->owner != nullptr) {
                finished = true;
                waiting->Run();
            }
            Release(waiting);
        }
        return;
    }
    if (owner != nullptr)
        ProcessCurrent();
}

void ScriptCoroutine::ProcessCurrent()
{
    ScriptingInvocation invocation(enumerator, current);
    invocation.m_ObjectInstanceIDContextForException = OwnerID(*this);
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr value = invocation.Call(&exception);
    if (exception != nullptr)
        return;
    if (value != nullptr)
        HandleYieldedValue(value);
    else
        Schedule(kStepNextFrame, 0.0f);
}

void ScriptCoroutine::HandleYieldedValue(ScriptingObjectPtr value)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingClassPtr klass = ManagedObjectGetClass(value);
    auto is = [klass, &engine](const void* entry) {
        ScriptingClassPtr c = engine.Class(entry);
        return c != nullptr && ManagedClassIsSubclassOf(klass, c);
    };
    if (is(engine.waitForSeconds)) {
        // m_DelaySeconds, the first field.
        const float seconds = *reinterpret_cast<const float*>(static_cast<char*>(ManagedObjectUnbox(value)));
        Schedule(kStepNextFrame, seconds);
        return;
    }
    if (is(engine.waitForFixedUpdate)) {
        Schedule(kDelayedCallFixedStep, 0.0f);
        return;
    }
    if (is(engine.waitForEndOfFrame)) {
        Schedule(kDelayedCallEndOfFrame, -1.0f);
        return;
    }
    ScriptingClassPtr enumeratorClass = GetScriptingManager()->GetCommonClasses().iEnumerator;
    if (enumeratorClass != nullptr && ManagedClassDerivesFrom(klass, enumeratorClass)) {
        ++refCount;
        ScriptCoroutine* child = owner->StartCoroutineFromEnumerator(value, nullptr);
        if (child != nullptr) {
            child->nested = nested = true;
            child->waiter = this;
            waitingFor = child;
        } else {
            Release(this);
            Schedule(kStepNextFrame, 0.0f);
        }
        return;
    }
    if (is(engine.coroutine)) {
        ScriptCoroutine* other = ManagedCoroutineRecord(value);
        if (other == nullptr || other->finished) {
            ++refCount;
            ContinueFromBehaviour(owner, this);
            Release(this);
            return;
        }
        if (other->waiter != nullptr) {
            ReportBehaviourMessage(
                "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait "
                "for another coroutine!",
                kCoroutineLogMode, OwnerID(*this));
            return;
        }
        ++refCount;
        waitingFor = other;
        other->waiter = this;
        return;
    }
    if (is(engine.asyncOperation)) {
        AsyncOperation* operation = *static_cast<AsyncOperation**>(ManagedObjectUnbox(value));
        if (operation != nullptr && !operation->IsDone()) {
            if (!operation->GetCompletionCallback().IsSet()) {
                ++refCount;
                operation->GetCompletionCallback().Set(&ContinueFromOperation, &ReleaseOperationHeld, this, owner);
                if (asyncOperation != nullptr)
                    asyncOperation->Release();
                operation->AddRef();
                asyncOperation = operation;
                return;
            }
            ErrorString("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                        "operation can only be yielded once.");
        }
        Schedule(kStepNextFrame, 0.0f);
        return;
    }
    Schedule(kStepNextFrame, 0.0f);
}

void ScriptCoroutine::Stop()
{
    Unlink();
    owner = nullptr;
    if (ScriptCoroutine* other = waitingFor) {
        waitingFor = nullptr;
        if (other->waiter == this)
            other->waiter = nullptr;
        Release(this);
    } else if (AsyncOperation* operation = asyncOperation) {
        // The continuation will not run now: its reference goes here, once.
        operation->ClearCompletionCallback();
        DropOperation(*this);
        Release(this);
    }
}

void ScriptCoroutine::Release(void* record)
{
    ScriptCoroutine* coroutine = static_cast<ScriptCoroutine*>(record);
    if (--coroutine->refCount > 0)
        return;
    coroutine->finished = true;
    if (ScriptCoroutine* waiting = coroutine->waiter) {
        coroutine->waiter = nullptr;
        waiting->waitingFor = nullptr;
        Release(waiting);
    }
    if (ScriptCoroutine* other = coroutine->waitingFor) {
        coroutine->waitingFor = nullptr;
        other->waiter = nullptr;
    }
    coroutine->Unlink();
    if (AsyncOperation* operation = coroutine->asyncOperation) {
        coroutine->asyncOperation = nullptr;
        operation->ClearCompletionCallback();
        operation->Release();
    }
    if (coroutine->handle != 0) {
        ManagedHandleFree(coroutine->handle);
        coroutine->handle = 0;
    }
    if (!coroutine->referencedByManaged)
        DeleteRecord(coroutine);
}

int ScriptCoroutine::ContinueFromBehaviour(Object* behaviour, void* record)
{
    ReleaseQueuedFromManaged();
    ScriptCoroutine* coroutine = static_cast<ScriptCoroutine*>(record);
    if (behaviour != nullptr && coroutine->owner == behaviour)
        coroutine->Run();
    else
        ErrorString("Coroutine continue failure");
    return 1;
}

void ScriptCoroutine::ReleaseFromManaged(ScriptCoroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    if (!CurrentThreadIsMainThread()) {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        if (gQueued == nullptr)
            gQueued = new std::vector<ScriptCoroutine*>();
        gQueued->push_back(coroutine);
        return;
    }
    if (!coroutine->referencedByManaged)
        return;
    if (coroutine->refCount == 0) {
        if (coroutine->IsInList())
            ErrorString("coroutine->IsInList()");
        DeleteRecord(coroutine);
    } else {
        coroutine->referencedByManaged = false;
    }
}

void ScriptCoroutine::ReleaseQueuedFromManaged()
{
    std::vector<ScriptCoroutine*> taken;
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        if (gQueued == nullptr || gQueued->empty())
            return;
        taken.swap(*gQueued);
    }
    for (ScriptCoroutine* coroutine : taken)
        ReleaseFromManaged(coroutine);
}

ScriptingObjectPtr CreateManagedCoroutine(ScriptCoroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingObjectPtr object = ManagedObjectNew(engine.Class(engine.coroutine));
    if (object == nullptr)
        return nullptr;
    coroutine->referencedByManaged = true;
    *static_cast<ScriptCoroutine**>(ManagedObjectUnbox(object)) = coroutine;
    return object;
}

ScriptCoroutine* ManagedCoroutineRecord(ScriptingObjectPtr coroutine)
{
    return coroutine != nullptr ? *static_cast<ScriptCoroutine**>(ManagedObjectUnbox(coroutine)) : nullptr;
}

// ---- the behaviour's side ---------------------------------------------------------------

ScriptCoroutine* ScriptBehaviour::StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator, ScriptingMethodPtr method)
{
    ScriptCoroutine::ReleaseQueuedFromManaged();
    const CommonScriptingClasses& common = GetScriptingManager()->GetCommonClasses();
    ScriptingMethodPtr moveNext = ManagedObjectGetVirtualMethod(enumerator, common.iEnumeratorMoveNext);
    ScriptingMethodPtr current = ManagedObjectGetVirtualMethod(enumerator, common.iEnumeratorGetCurrent);
    if (moveNext == nullptr || current == nullptr) {
        char text[512];
        if (method != nullptr)
            std::snprintf(text, sizeof(text), "Coroutine '%s' couldn't be started!", ManagedMethodGetName(method));
        else
            std::snprintf(text, sizeof(text), "Coroutine couldn't be started!");
        ReportBehaviourMessage(text, kCoroutineLogMode, GetInstanceID());
        return nullptr;
    }
    ScriptCoroutine* coroutine = new ScriptCoroutine();
    gLiveRecords.fetch_add(1, std::memory_order_relaxed);
    coroutine->enumerator = enumerator;
    coroutine->handle = ManagedHandleNewPinned(enumerator);
    coroutine->method = method;
    coroutine->moveNext = moveNext;
    coroutine->current = current;
    coroutine->owner = this;
    // Appended: the list runs from the oldest to the newest.
    coroutine->listed = true;
    if (m_Coroutines == nullptr) {
        m_Coroutines = coroutine;
    } else {
        ScriptCoroutine* last = m_Coroutines;
        while (last->next != nullptr)
            last = last->next;
        last->next = coroutine;
        coroutine->previous = last;
    }
    coroutine->Run();
    const int32_t count = coroutine->refCount;
    ScriptCoroutine::Release(coroutine);
    return count >= 2 ? coroutine : nullptr;
}

ScriptCoroutine* ScriptBehaviour::StartCoroutineIfMethodReturnsEnumerator(ScriptingMethodPtr method,
                                                                          ScriptingObjectPtr result)
{
    ScriptingClassPtr enumerator = GetScriptingManager()->GetCommonClasses().iEnumerator;
    if (enumerator == nullptr || ManagedClassFromTypeRecord(ManagedMethodGetReturnType(method)) != enumerator)
        return nullptr;
    return StartCoroutineFromEnumerator(result, method);
}

ScriptingObjectPtr ScriptBehaviour::StartCoroutineChecked(ScriptingObjectPtr enumerator)
{
    if (GameObjectActive())
        return CreateManagedCoroutine(StartCoroutineFromEnumerator(enumerator, nullptr));
    char text[512];
    std::snprintf(text, sizeof(text), "Coroutine couldn't be started because the the game object '%s' is inactive!",
                  GetName());
    ReportBehaviourMessage(text, kCoroutineErrorMode, GetInstanceID());
    return nullptr;
}

ScriptCoroutine* ScriptBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    char text[512];
    if (!GameObjectActive()) {
        std::snprintf(text, sizeof(text),
                      "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
                      GetName());
        ReportBehaviourMessage(text, kCoroutineErrorMode, GetInstanceID());
        return nullptr;
    }
    ScriptingMethodPtr method = ManagedClassFindMethodByNameAndCount(GetClass(), name, -1, kManagedSearchInstanceOnly);
    if (method == nullptr || GetManagedWrapper() == nullptr) {
        std::snprintf(text, sizeof(text), "Coroutine '%s' couldn't be started!", name);
        ReportBehaviourMessage(text, kCoroutineErrorMode, GetInstanceID());
        return nullptr;
    }
    // The called method may destroy this behaviour: its id is taken first, and the coroutine
    // starts only when it is still alive.
    const int32_t self = GetInstanceID();
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr result = CallMethodByName(method, argument, &exception);
    if (exception != nullptr) {
        LogManagedException(exception, self, nullptr);
        return nullptr;
    }
    if (result == nullptr || !InstanceAlive(self))
        return nullptr;
    return StartCoroutineIfMethodReturnsEnumerator(method, result);
}

ScriptingObjectPtr ScriptBehaviour::StartCoroutineManaged(const char* name, ScriptingObjectPtr argument)
{
    return CreateManagedCoroutine(StartCoroutineByName(name, argument));
}

void ScriptBehaviour::StopCoroutineByName(const char* name)
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelDelayedCalls(GetInstanceID(), &ScriptCoroutine::ContinueFromBehaviour, &MatchByMethodName,
                                    const_cast<char*>(name));
    for (ScriptCoroutine* c = m_Coroutines; c != nullptr; c = c->next) {
        if (MatchByMethodName(c, const_cast<char*>(name))) {
            c->Stop();
            return;
        }
    }
}

void ScriptBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelDelayedCalls(GetInstanceID(), &ScriptCoroutine::ContinueFromBehaviour, &MatchByEnumerator,
                                    enumerator);
    for (ScriptCoroutine* c = m_Coroutines; c != nullptr; c = c->next) {
        if (c->enumerator == enumerator) {
            c->Stop();
            return;
        }
    }
}

void ScriptBehaviour::StopCoroutine(ScriptCoroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelDelayedCalls(GetInstanceID(), &ScriptCoroutine::ContinueFromBehaviour, &MatchRecord, coroutine);
    coroutine->Stop();
}

void ScriptBehaviour::StopAllCoroutines()
{
    if (m_Coroutines == nullptr)
        return;
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelDelayedCalls(GetInstanceID(), &ScriptCoroutine::ContinueFromBehaviour, nullptr, nullptr);
    while (m_Coroutines != nullptr)
        m_Coroutines->Stop();
}
