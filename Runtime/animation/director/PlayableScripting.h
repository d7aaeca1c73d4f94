// The managed side of playables: the five script callbacks found per managed class and
// called from the native operations, handles written into managed objects, and the checks
// of the script-facing calls with their exceptions.
#pragma once

#include <cstdint>

#include "Runtime/animation/director/Playable.h"
#include "Runtime/scripting/managed/ManagedTypes.h"

struct DirectorFrameData;

enum PlayableCallback
{
    kPlayableCallbackPrepareFrame = 0,
    kPlayableCallbackProcessFrame,
    kPlayableCallbackOnSetTime,
    kPlayableCallbackOnSetPlayState,
    kPlayableCallbackOnDestroy,
    kPlayableCallbackCount
};

struct PlayableCallbackRecord
{
    struct Entry
    {
        ScriptingMethodPtr method;
        uint8_t found;
    };
    Entry entries[kPlayableCallbackCount];
};

// The frame data as scripts see it (32 bytes).
struct ManagedFrameData
{
    int32_t updateId;
    int32_t padding;
    double time;
    double previousTime;
    float timeScale;
    int32_t tail;
};
static_assert(sizeof(ManagedFrameData) == 32, "FrameData crosses into managed code");

// The callback record of a managed class: the map's index (>= 1), or -1 for a class with
// none of the five callbacks. A generic class shares its nearest non-generic ancestor's.
int16_t ResolvePlayableCallbacks(ScriptingClassPtr klass);

// The calls; each only when the record has the method, exceptions caught and logged.
void CallPlayableFrameCallback(const PlayableCallbackRecord& record, PlayableCallback which, ScriptingObjectPtr target,
                               const DirectorFrameData& frame, ScriptingObjectPtr playerData);
void CallPlayableSetTime(const PlayableCallbackRecord& record, ScriptingObjectPtr target, float time);
void CallPlayableSetPlayState(const PlayableCallbackRecord& record, ScriptingObjectPtr target, int32_t state);
void CallPlayableOnDestroy(const PlayableCallbackRecord& record, ScriptingObjectPtr target);

// Writes the handle into a managed object (its two first fields for a value type, else
// through its "SetHandle"), then runs its parameterless constructor.
void SetManagedPlayableHandle(ScriptingObjectPtr object, const PlayableHandle& handle);
// A new managed object of the class holding the playable's handle; null when the playable
// is not of that class.
ScriptingObjectPtr PlayableCastToInternal(Playable* playable, ScriptingClassPtr klass);

// Argument checks of the script-facing calls: true, or a managed exception thrown into
// the calling script.
bool CheckPlayableArguments(const PlayableHandle& handle);
bool CheckPlayableArgument(const PlayableHandle& handle, bool allowNull);

// The script's destroy; the caller advances the handle record's version afterwards.
void PlayableInternalDestroy(Playable* playable);
// The generic mixer scripts create: a native node of kind 3 (label 83).
Playable* CreateGenericMixerPlayable();
