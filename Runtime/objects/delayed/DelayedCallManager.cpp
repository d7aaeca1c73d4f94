#include "Runtime/objects/delayed/DelayedCallManager.h"

#include <algorithm>
#include <cfloat>
#include <utility>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/TimeManager.h"

VORLA_IMPLEMENT_OBJECT_CLASS(DelayedCallManager)
VORLA_REGISTER_ENGINE_CLASS(DelayedCallManager, nullptr, nullptr, nullptr);

namespace {

bool Matches(const DelayedCall& call, int32_t objectInstanceID, DelayedCallback callback, DelayedCallMatch match,
             void* matchArgument)
{
    return call.objectInstanceID == objectInstanceID && call.callback == callback &&
           (match == nullptr || match(call.userData, matchArgument));
}

int DestroyDelayedObject(Object* object, void*)
{
    DestroyObjectImmediate(object, false);
    return 0;
}

} // namespace

DelayedCallManager::DelayedCallManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_Calls(), m_NextInRun(m_Calls.end()), m_RunCount(0)
{
}

DelayedCallManager::~DelayedCallManager() = default;

void DelayedCallManager::CallDelayed(DelayedCallback callback, int32_t objectInstanceID, float delay, void* userData,
                                     float repeatRate, DelayedCallCleanup cleanup, int mode)
{
    double base = DBL_MAX;
    int32_t earliestFrame = -1;
    if (TimeManager* time = GetTimeManagerPtr()) {
        if (mode & kDelayedCallFixedStep)
            base = time->GetFixedTime();
        if (mode & kDelayedCallFrame)
            base = std::min(base, time->GetFrameTime());
        if ((mode & (kDelayedCallFixedStep | kDelayedCallFrame)) == 0)
            base = time->GetCurTime();
        if (mode & kDelayedCallNextFrame)
            earliestFrame = time->GetFrameCount() + 1;
    } else {
        base = 0.0;
        if (mode & kDelayedCallNextFrame)
            earliestFrame = 1;
    }

    DelayedCall call;
    call.time = base + delay;
    call.earliestFrame = earliestFrame;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.objectInstanceID = objectInstanceID;
    call.mode = mode;
    call.queuedInRun = m_RunCount;
    // A multimap inserts after the elements with an equal key.
    m_Calls.insert(std::make_pair(call.time, call));
}

void DelayedCallManager::Erase(CallMap::iterator it)
{
    if (m_NextInRun == it)
        ++m_NextInRun;
    m_Calls.erase(it);
}

void DelayedCallManager::Update(int mask)
{
    TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    const int32_t frame = time != nullptr ? time->GetFrameCount() : 0;
    ++m_RunCount;

    CallMap::iterator it = m_Calls.begin();
    while (it != m_Calls.end() && it->first <= now) {
        m_NextInRun = std::next(it);
        const DelayedCall call = it->second;
        if ((call.mode & mask) == 0 || call.queuedInRun == m_RunCount || call.earliestFrame > frame) {
            it = m_NextInRun;
            continue;
        }
        Object* object = Object::IDToPointer(call.objectInstanceID);
        if (object == nullptr) {
            m_Calls.erase(it);
            if (call.cleanup != nullptr)
                call.cleanup(call.userData);
        } else if (call.repeat) {
            DelayedCall next = call;
            next.time = it->first + call.repeatRate;
            if (call.mode & kDelayedCallNextFrame)
                next.earliestFrame = frame + 1;
            m_Calls.insert(std::make_pair(next.time, next));
            // The repetition may be due in this run too (a pass that comes several periods
            // late runs the call once per period): when it sorts before the entry taken as
            // next, it is the next one.
            m_NextInRun = std::next(it);
            m_Calls.erase(it);
            call.callback(object, call.userData);
        } else {
            m_Calls.erase(it);
            const int result = call.callback(object, call.userData);
            if (call.cleanup != nullptr && result == 1)
                call.cleanup(call.userData);
        }
        it = m_NextInRun;
    }
    m_NextInRun = m_Calls.end();
}

void DelayedCallManager::CancelDelayedCalls(int32_t objectInstanceID, DelayedCallback callback, DelayedCallMatch match,
                                            void* matchArgument)
{
    // All matching calls leave the map before any cleanup runs: a cleanup may queue or
    // cancel calls, which must not disturb this walk.
    struct Cancelled
    {
        DelayedCallCleanup cleanup;
        void* userData;
    };
    dynamic_array<Cancelled> cancelled(kMemLabelTempAlloc);
    for (CallMap::iterator it = m_Calls.begin(); it != m_Calls.end();) {
        CallMap::iterator current = it++;
        if (!Matches(current->second, objectInstanceID, callback, match, matchArgument))
            continue;
        if (current->second.cleanup != nullptr)
            cancelled.push_back(Cancelled{current->second.cleanup, current->second.userData});
        Erase(current);
    }
    for (const Cancelled& call : cancelled)
        call.cleanup(call.userData);
}

void DelayedCallManager::CancelDelayedCallsEither(int32_t objectInstanceID, DelayedCallback callbackA,
                                                  DelayedCallback callbackB)
{
    CancelDelayedCalls(objectInstanceID, callbackA, nullptr, nullptr);
    CancelDelayedCalls(objectInstanceID, callbackB, nullptr, nullptr);
}

bool DelayedCallManager::IsDelayedCallPending(int32_t objectInstanceID, DelayedCallback callback,
                                              DelayedCallMatch match, void* matchArgument) const
{
    for (const auto& entry : m_Calls) {
        if (Matches(entry.second, objectInstanceID, callback, match, matchArgument))
            return true;
    }
    return false;
}

void DelayedCallManager::CleanupOnMainThread()
{
    // The calls leave the map before any of them runs: a delayed destroy carried out here
    // cancels the destroyed object's calls, which must not erase entries of the walked map.
    bool firstRound = true;
    while (!m_Calls.empty()) {
        CallMap calls;
        calls.swap(m_Calls);
        m_NextInRun = m_Calls.end();
        for (const auto& entry : calls) {
            const DelayedCall& call = entry.second;
            if (firstRound && (call.mode & kDelayedCallAtCleanup) != 0) {
                if (Object* object = Object::IDToPointer(call.objectInstanceID))
                    call.callback(object, call.userData);
            }
            if (call.cleanup != nullptr)
                call.cleanup(call.userData);
        }
        firstRound = false;
    }
    GlobalGameManager::CleanupOnMainThread();
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}

DelayedCallManager& GetDelayedCallManager()
{
    return *GetDelayedCallManagerPtr();
}

void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
        return;
    manager->CallDelayed(&DestroyDelayedObject, object != nullptr ? object->GetInstanceID() : 0, delay, nullptr, 0.0f,
                         nullptr, kDelayedCallFixedStep | kDelayedCallFrame | kDelayedCallAtCleanup);
}
