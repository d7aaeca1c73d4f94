// Internal calls of the director API (VorlaEngine.Experimental.Director: Playable,
// GenericMixerPlayable, Playables). Scripts hold a playable as a (handle record, version)
// pair passed by address; destroying a playable bumps its record's version, so every copy
// of the handle is told stale by the checks of the playable scripting layer, which throw
// their managed exceptions. Restricted playables log and are left unchanged.
#include "Runtime/animation/director/Playable.h"
#include "Runtime/animation/director/PlayableScripting.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

static_assert(sizeof(PlayableHandle) == 16, "a managed Playable is a pointer-sized handle and an int version");

const char kCannotChangeInputs[] = "Cannot change inputs on playables where canChangeInputs is false.";

// The playable of a handle that passed the receiver checks.
Playable& ReceiverOrThrow(const PlayableHandle* handle)
{
    CheckPlayableArguments(*handle);
    return *static_cast<Playable*>(ManagedReferenceOrThrowNull(handle->m_Record->m_Playable));
}

const PlayableHandle kNullPlayableHandle = {nullptr, kPlayableHandleLaterVersion};

// The handle of a connected port, else the null handle (null, 10).
PlayableHandle PortHandle(Playable* peer)
{
    return peer != nullptr ? peer->GetHandle() : kNullPlayableHandle;
}

bool Playable_INTERNAL_CALL_IsValidInternal(const PlayableHandle* self)
{
    return PlayableHandle::IsValid(*self);
}

int32_t Playable_INTERNAL_CALL_GetPlayStateInternal(const PlayableHandle* self)
{
    return ReceiverOrThrow(self).GetPlayState();
}

void Playable_INTERNAL_CALL_SetPlayStateInternal(const PlayableHandle* self, int32_t state)
{
    ReceiverOrThrow(self).SetPlayState(state);
}

double Playable_INTERNAL_CALL_GetTimeInternal(const PlayableHandle* self)
{
    return ReceiverOrThrow(self).GetTime();
}

void Playable_INTERNAL_CALL_SetTimeInternal(const PlayableHandle* self, double time)
{
    ReceiverOrThrow(self).SetTime(time);
}

double Playable_INTERNAL_CALL_GetDurationInternal(const PlayableHandle* self)
{
    return ReceiverOrThrow(self).GetDuration();
}

void Playable_INTERNAL_CALL_SetDurationInternal(const PlayableHandle* self, double duration)
{
    ReceiverOrThrow(self).SetDuration(duration);
}

int32_t Playable_INTERNAL_CALL_GetInputCountInternal(const PlayableHandle* self)
{
    return ReceiverOrThrow(self).GetInputCount();
}

int32_t Playable_INTERNAL_CALL_GetOutputCountInternal(const PlayableHandle* self)
{
    return ReceiverOrThrow(self).GetOutputCount();
}

// A port outside the list, or one with nothing connected, gives the null handle.
void Playable_INTERNAL_CALL_GetInputInternal(const PlayableHandle* self, int32_t port, PlayableHandle* result)
{
    *result = PortHandle(ReceiverOrThrow(self).GetInput(port));
}

void Playable_INTERNAL_CALL_GetOutputInternal(const PlayableHandle* self, int32_t port, PlayableHandle* result)
{
    *result = PortHandle(ReceiverOrThrow(self).GetOutput(port));
}

void Playable_INTERNAL_CALL_SetInputWeightFromIndexInternal(const PlayableHandle* self, int32_t index, float weight)
{
    Playable& playable = ReceiverOrThrow(self);
    if ((playable.GetFlags() & kPlayableCannotSetWeights) != 0) {
        ErrorString("Cannot change weights on playables where canSetWeights is false.");
        return;
    }
    playable.SetInputWeight(index, weight);
}

// 0 for an index outside the inputs.
float Playable_INTERNAL_CALL_GetInputWeightInternal(const PlayableHandle* self, int32_t index)
{
    Playable& playable = ReceiverOrThrow(self);
    return index >= 0 && index < playable.GetInputCount() ? playable.GetInputWeight(index) : 0.0f;
}

void GenericMixerPlayable_InternalCreate(PlayableHandle* result)
{
    *result = CreateGenericMixerPlayable()->GetHandle();
}

// Null for a stale handle; a new managed object of the type, holding the handle, when the
// playable accepts that type.
ScriptingObjectPtr Playables_CastToInternal(ScriptingObjectPtr type, void* handle, int32_t version)
{
    PlayableHandleRecord* record = static_cast<PlayableHandleRecord*>(ManagedReferenceOrThrowNull(handle));
    if (record->m_Version != version)
        return nullptr;
    Playable* playable = static_cast<Playable*>(ManagedReferenceOrThrowNull(record->m_Playable));
    ScriptingObjectPtr cast = PlayableCastToInternal(playable, ManagedClassFromSystemType(type));
    if (cast == nullptr)
        ThrowManagedInvalidCastException("Invalid cast between unrelated Playable types");
    return cast;
}

void Playables_INTERNAL_CALL_InternalDestroy(const PlayableHandle* playable)
{
    Playable& target = ReceiverOrThrow(playable);
    // A node its owner deletes is not the director's to destroy either.
    if ((target.GetFlags() & kPlayableCannotDestroy) != 0 || target.IsDeletedByOwner()) {
        ErrorString("Cannot destroy playables where canDestroy is false.");
        return;
    }
    PlayableInternalDestroy(&target);
    ++playable->m_Record->m_Version;
}

bool Playables_INTERNAL_CALL_ConnectInternal(const PlayableHandle* source, const PlayableHandle* target,
                                             int32_t sourceOutputPort, int32_t targetInputPort)
{
    Playable& consumer = ReceiverOrThrow(target);
    CheckPlayableArgument(*source, true);
    if ((consumer.GetFlags() & kPlayableCannotChangeInputs) != 0) {
        ErrorString(kCannotChangeInputs);
        return false;
    }
    return Playable::Connect(source->Resolve(), &consumer, sourceOutputPort, targetInputPort);
}

void Playables_INTERNAL_CALL_DisconnectInternal(const PlayableHandle* target, int32_t inputPort)
{
    Playable& consumer = ReceiverOrThrow(target);
    if ((consumer.GetFlags() & kPlayableCannotChangeInputs) != 0) {
        ErrorString(kCannotChangeInputs);
        return;
    }
    Playable::Disconnect(&consumer, inputPort);
}

} // namespace

void RegisterDirectorBindings()
{
#define VORLA_PLAYABLE_CALL(name)                                                                                      \
    RegisterBinding("VorlaEngine.Experimental.Director.Playable::INTERNAL_CALL_" #name, &Playable_INTERNAL_CALL_##name)
    VORLA_PLAYABLE_CALL(IsValidInternal);
    VORLA_PLAYABLE_CALL(GetPlayStateInternal);
    VORLA_PLAYABLE_CALL(SetPlayStateInternal);
    VORLA_PLAYABLE_CALL(GetTimeInternal);
    VORLA_PLAYABLE_CALL(SetTimeInternal);
    VORLA_PLAYABLE_CALL(GetDurationInternal);
    VORLA_PLAYABLE_CALL(SetDurationInternal);
    VORLA_PLAYABLE_CALL(GetInputCountInternal);
    VORLA_PLAYABLE_CALL(GetOutputCountInternal);
    VORLA_PLAYABLE_CALL(GetInputInternal);
    VORLA_PLAYABLE_CALL(GetOutputInternal);
    VORLA_PLAYABLE_CALL(SetInputWeightFromIndexInternal);
    VORLA_PLAYABLE_CALL(GetInputWeightInternal);
#undef VORLA_PLAYABLE_CALL
    RegisterBinding("VorlaEngine.Experimental.Director.GenericMixerPlayable::InternalCreate",
                    &GenericMixerPlayable_InternalCreate);
    RegisterBinding("VorlaEngine.Experimental.Director.Playables::CastToInternal", &Playables_CastToInternal);
    RegisterBinding("VorlaEngine.Experimental.Director.Playables::INTERNAL_CALL_InternalDestroy",
                    &Playables_INTERNAL_CALL_InternalDestroy);
    RegisterBinding("VorlaEngine.Experimental.Director.Playables::INTERNAL_CALL_ConnectInternal",
                    &Playables_INTERNAL_CALL_ConnectInternal);
    RegisterBinding("VorlaEngine.Experimental.Director.Playables::INTERNAL_CALL_DisconnectInternal",
                    &Playables_INTERNAL_CALL_DisconnectInternal);
}
