#include "Runtime/animation/director/PlayableScripting.h"

#include <cstring>

#include "Runtime/animation/director/DirectorFrameData.h"
#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

ManagedFrameData ToManaged(const DirectorFrameData& frame)
{
    ManagedFrameData managed;
    std::memset(&managed, 0, sizeof(managed));
    managed.updateId = frame.frameCounter;
    managed.time = frame.time;
    managed.previousTime = frame.previousTime;
    managed.timeScale = frame.timeScale;
    return managed;
}

ScriptingMethodPtr MethodOf(const PlayableCallbackRecord& record, PlayableCallback which)
{
    const PlayableCallbackRecord::Entry& entry = record.entries[which];
    return entry.found ? entry.method : nullptr;
}

} // namespace

int16_t ResolvePlayableCallbacks(ScriptingClassPtr klass)
{
    DirectorManager* manager = GetDirectorManager();
    if (manager == nullptr || klass == nullptr)
        return -1;
    return manager->ResolvePlayableCallbacks(klass);
}

namespace {

// Calls the record's method on the target when both exist, with the arguments push adds.
template <class Push>
void CallIfPresent(const PlayableCallbackRecord& record, PlayableCallback which, ScriptingObjectPtr target, Push push)
{
    ScriptingMethodPtr method = MethodOf(record, which);
    if (method == nullptr || target == nullptr)
        return;
    ScriptingInvocation invocation(target, method);
    push(invocation.m_Arguments);
    invocation.CallIgnoringException();
}

} // namespace

void CallPlayableFrameCallback(const PlayableCallbackRecord& record, PlayableCallback which, ScriptingObjectPtr target,
                               const DirectorFrameData& frame, ScriptingObjectPtr playerData)
{
    ManagedFrameData managed = ToManaged(frame);
    CallIfPresent(record, which, target, [&](ScriptingArgumentList& arguments) {
        arguments.PushStruct(&managed);
        if (which == kPlayableCallbackProcessFrame)
            arguments.PushObject(playerData);
    });
}

void CallPlayableSetTime(const PlayableCallbackRecord& record, ScriptingObjectPtr target, float time)
{
    CallIfPresent(record, kPlayableCallbackOnSetTime, target,
                  [time](ScriptingArgumentList& arguments) { arguments.PushFloat(time); });
}

void CallPlayableSetPlayState(const PlayableCallbackRecord& record, ScriptingObjectPtr target, int32_t state)
{
    CallIfPresent(record, kPlayableCallbackOnSetPlayState, target,
                  [state](ScriptingArgumentList& arguments) { arguments.PushEnum(state); });
}

void CallPlayableOnDestroy(const PlayableCallbackRecord& record, ScriptingObjectPtr target)
{
    CallIfPresent(record, kPlayableCallbackOnDestroy, target, [](ScriptingArgumentList&) {});
}

void SetManagedPlayableHandle(ScriptingObjectPtr object, const PlayableHandle& handle)
{
    if (object == nullptr)
        return;
    ScriptingClassPtr klass = ManagedObjectGetClass(object);
    if (ManagedClassIsValueType(klass)) {
        // The boxed value's fields follow the object header.
        char* fields = reinterpret_cast<char*>(object) + kManagedObjectNativePtrOffset;
        std::memcpy(fields, &handle.m_Record, sizeof(handle.m_Record));
        std::memcpy(fields + sizeof(handle.m_Record), &handle.m_Version, sizeof(handle.m_Version));
    } else if (ScriptingMethodPtr setHandle = ManagedClassFindMethodByName(klass, "SetHandle", 2)) {
        ScriptingInvocation invocation(object, setHandle);
        invocation.m_Arguments.PushInt(handle.m_Version);
        invocation.m_Arguments.PushIntPtr(handle.m_Record);
        invocation.CallIgnoringException();
    }
    ScriptingObjectPtr exception = nullptr;
    ManagedObjectRunDefaultConstructor(object, &exception);
}

ScriptingObjectPtr PlayableCastToInternal(Playable* playable, ScriptingClassPtr klass)
{
    // The class check comes first: "SetHandle" is only ever called on the playable's own class.
    if (playable == nullptr || klass == nullptr || !playable->IsOfManagedClass(klass))
        return nullptr;
    ScriptingObjectPtr object = ManagedObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    SetManagedPlayableHandle(object, playable->GetHandle());
    return object;
}

bool CheckPlayableArguments(const PlayableHandle& handle)
{
    if (handle.m_Version == 0)
        ThrowManagedInvalidOperationException("This playable is invalid. To create a valid playable, please use the "
                                              "Create method for your playable type");
    if (handle.m_Record == nullptr)
        ThrowManagedNullReferenceException("This playable is null. Call IsValid() on playables to verify that they are "
                                           "valid before calling methods on them.");
    if (!PlayableHandle::IsValid(handle))
        ThrowManagedInvalidOperationException("This playable is invalid. It may have been deleted.");
    return true;
}

bool CheckPlayableArgument(const PlayableHandle& handle, bool allowNull)
{
    if (handle.m_Version == 0)
        ThrowManagedArgumentException("The playable passed as an argument is invalid. To create a valid playable, "
                                      "please use the appropriate Create method");
    if (handle.m_Record == nullptr) {
        if (allowNull)
            return true;
        ThrowManagedArgumentNullException("The playable passed as an argument is null. Call IsValid() on playables to "
                                          "verify that they are valid before you use them.");
    }
    if (!PlayableHandle::IsValid(handle))
        ThrowManagedInvalidOperationException(
            "The playable passed as an argument is invalid. It may have been deleted.");
    return true;
}

void PlayableInternalDestroy(Playable* playable)
{
    DestroyPlayable(playable);
}

Playable* CreateGenericMixerPlayable()
{
    return VorlaNew<Playable>(kMemLabelDirector, nullptr, nullptr, 3);
}
