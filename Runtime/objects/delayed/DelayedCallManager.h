// Calls run later on behalf of an object: script Invoke and InvokeRepeating, coroutine
// steps and their waits, a script's first Start, a delayed destroy. The player loop runs
// the manager several times per frame, each time with a phase mask; a call runs only in
// the phases its mode names, only once due, and never in the run that queued it. A call
// whose object is gone is dropped when it comes due (its cleanup still runs).
// Main thread only; callbacks may queue and cancel calls while a run walks them.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/objects/managers/GameManager.h"

// Returns 1 when a one-shot call's cleanup should run afterwards.
typedef int (*DelayedCallback)(Object* object, void* userData);
typedef void (*DelayedCallCleanup)(void* userData);
// Selects calls by their user data for cancelling and queries.
typedef bool (*DelayedCallMatch)(void* userData, void* matchArgument);

// Mode bits of a call.
enum DelayedCallMode : int32_t
{
    kDelayedCallFixedStep = 0x01,  // time base includes the fixed-step time; runs in phase 1
    kDelayedCallFrame = 0x02,      // time base includes the frame time; runs in phase 2
    kDelayedCallFrameStart = 0x04, // runs in phase 4
    kDelayedCallNextFrame = 0x08,  // never in the frame it was queued or repeated in
    kDelayedCallSceneLoad = 0x10,  // runs while a loaded scene integrates
    kDelayedCallEndOfFrame = 0x20, // runs at the end of the frame
    kDelayedCallAtCleanup = 0x40,  // the manager's clean-up calls it once more
};

// Phase masks the player loop passes to Update.
enum DelayedCallPhase : int32_t
{
    kDelayedCallPhaseFixedStep = 0x01,  // after each fixed step
    kDelayedCallPhaseUpdate = 0x02,     // after Update, and again after LateUpdate
    kDelayedCallPhaseFrameStart = 0x04, // after the time update
    kDelayedCallPhaseSceneLoad = 0x10,  // while a loaded scene integrates
    kDelayedCallPhaseEndOfFrame = 0x20, // at the end of the frame
};

struct DelayedCall
{
    double time;           // due time
    int32_t earliestFrame; // -1, or the first frame count it may run at
    float repeatRate;
    bool repeat;
    void* userData;
    DelayedCallback callback;
    DelayedCallCleanup cleanup;
    int32_t objectInstanceID;
    int32_t mode;
    int32_t queuedInRun; // the run counter when queued
};

class DelayedCallManager : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(DelayedCallManager, GlobalGameManager, 98)

public:
    DelayedCallManager(MemoryLabel label, CreationMode mode);
    // Frees the records still pending; their cleanups do not run.
    ~DelayedCallManager() override;

    // Shut-down: every pending call in order, the callback first when its mode has
    // kDelayedCallAtCleanup and its object lives, then its cleanup. The calls are taken out
    // before any runs, so callbacks may queue and cancel freely; calls queued meanwhile
    // get their cleanup too.
    void CleanupOnMainThread() override;
    // Runs the due calls of the phases in mask.
    virtual void Update(int mask);

    // Equal due times run in the order they were queued.
    void CallDelayed(DelayedCallback callback, int32_t objectInstanceID, float delay, void* userData, float repeatRate,
                     DelayedCallCleanup cleanup, int mode);
    // Cancels the object's calls of the callback (with match, only those it accepts); the
    // cleanup of each cancelled call runs.
    void CancelDelayedCalls(int32_t objectInstanceID, DelayedCallback callback, DelayedCallMatch match,
                            void* matchArgument);
    void CancelDelayedCallsEither(int32_t objectInstanceID, DelayedCallback callbackA, DelayedCallback callbackB);
    bool IsDelayedCallPending(int32_t objectInstanceID, DelayedCallback callback, DelayedCallMatch match,
                              void* matchArgument) const;

private:
    typedef std::multimap<double, DelayedCall, std::less<double>,
                          LabelledStlAllocator<std::pair<const double, DelayedCall>, kMemLabelNewDelete>>
        CallMap;

    // Removes the call, keeping the run's position valid.
    void Erase(CallMap::iterator it);

    CallMap m_Calls;
    CallMap::iterator m_NextInRun;
    int32_t m_RunCount;
};

// The manager of manager-context slot 8; the pointer form is null when absent.
DelayedCallManager* GetDelayedCallManagerPtr();
DelayedCallManager& GetDelayedCallManager();

// Destroys the object once the delay has passed (0 included: at the next run), or at the
// manager's clean-up when still pending. A null object queues a call that never runs.
void DestroyObjectDelayed(Object* object, float delay);
