#include "Scripting/VorlaEngine/director/Playable.h"

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Scripting/VorlaEngine/VorlaString.h"
#include "Scripting/VorlaEngine/director/DirectorTexts.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"

// Full names of the internal calls: the class, then the member with its parameter types.
#define VORLA_DIRECTOR_CALL(Class, Member) "VorlaEngine.Experimental.Director." Class "::" Member
#define VORLA_PLAYABLE_REF "VorlaEngine.Experimental.Director.Playable&"

namespace VorlaEngine::Experimental::Director {

void Playable::Destroy()
{
    Playables::INTERNAL_CALL_InternalDestroy(*this);
}

// Zero-filled results: the engine writes both fields.
Playable Playable::GetInput(int32_t inputPort)
{
    Playable value = {};
    INTERNAL_CALL_GetInputInternal(*this, inputPort, value);
    return value;
}

Playable Playable::GetOutput(int32_t outputPort)
{
    Playable value = {};
    INTERNAL_CALL_GetOutputInternal(*this, outputPort, value);
    return value;
}

bool Playable::SetInputWeight(int32_t inputIndex, float weight)
{
    CheckInputBounds(inputIndex);
    INTERNAL_CALL_SetInputWeightFromIndexInternal(*this, inputIndex, weight);
    return true;
}

Ref<Array<Playable>> Playable::GetInputs()
{
    Ref<System::Collections::Generic::List<Playable>> inputs =
        TarnicNew<System::Collections::Generic::List<Playable>>();
    const int32_t count = get_inputCount();
    for (int32_t i = 0; i < count; ++i)
        inputs->Add(GetInput(i));
    return inputs->ToArray();
}

bool Playable::CheckInputBounds(int32_t inputIndex, bool acceptAny)
{
    if (inputIndex == -1 && acceptAny)
        return true;
    if (inputIndex < 0)
        tarnic_raise_new_exception(System::IndexOutOfRangeException::StaticClass(), DirectorTexts::kNegativeInputIndex);
    const int32_t count = GetInputs()->GetLength();
    if (inputIndex < count)
        return true;
    Ref<Array<Ref<TarnicObject>>> values = Array<Ref<TarnicObject>>::New(2);
    values->Data()[0] = TarnicBox(inputIndex);
    values->Data()[1] = TarnicBox(count);
    Ref<TarnicString> message = VorlaString::Format(tarnic_string_new(DirectorTexts::kInputIndexOutOfRange), values);
    tarnic_raise_new_exception(System::IndexOutOfRangeException::StaticClass(),
                               tarnic_string_to_utf8(message.Get()).c_str());
}

bool Playable::Equals(Ref<TarnicObject> other)
{
    if (!other)
        return false;
    return other->GetHashCode() == GetHashCode();
}

bool Playable::INTERNAL_CALL_IsValidInternal(Playable& playable)
{
    typedef bool (*Native)(Playable*);
    return TARNIC_ICALL(
        Native, VORLA_DIRECTOR_CALL("Playable", "INTERNAL_CALL_IsValidInternal(" VORLA_PLAYABLE_REF ")"))(&playable);
}

PlayState Playable::INTERNAL_CALL_GetPlayStateInternal(Playable& playable)
{
    typedef PlayState (*Native)(Playable*);
    return TARNIC_ICALL(Native, VORLA_DIRECTOR_CALL("Playable", "INTERNAL_CALL_GetPlayStateInternal(" VORLA_PLAYABLE_REF
                                                                ")"))(&playable);
}

void Playable::INTERNAL_CALL_SetPlayStateInternal(Playable& playable, PlayState state)
{
    typedef void (*Native)(Playable*, PlayState);
    TARNIC_ICALL(Native, VORLA_DIRECTOR_CALL("Playable", "INTERNAL_CALL_SetPlayStateInternal(" VORLA_PLAYABLE_REF
                                                         ",VorlaEngine.Experimental.Director.PlayState)"))
    (&playable, state);
}

double Playable::INTERNAL_CALL_GetTimeInternal(Playable& playable)
{
    typedef double (*Native)(Playable*);
    return TARNIC_ICALL(
        Native, VORLA_DIRECTOR_CALL("Playable", "INTERNAL_CALL_GetTimeInternal(" VORLA_PLAYABLE_REF ")"))(&playable);
}

void Playable::INTERNAL_CALL_SetTimeInternal(Playable& playable, double time)
{
    typedef void (*Native)(Playable*, double);
    TARNIC_ICALL(Native,
                 VORLA_DIRECTOR_CALL("Playable", "INTERNAL_CALL_SetTimeInternal(" VORLA_PLAYABLE_REF ",System.Double)"))
    (&playable, time);
}

double Playable::INTERNAL_CALL_GetDurationInternal(Playable& playable)
{
    typedef double (*Native)(Playable*);
    return TARNIC_ICALL(Native, VORLA_DIRECTOR_CALL("Playable", "INTERNAL_CALL_GetDurationInternal(" VORLA_PLAYABLE_REF
                                                                ")"))(&playable);
}

void Playable::INTERNAL_CALL_SetDurationInternal(Playable& playable, double duration)
{
    typedef void (*Native)(Playable*, double);
    TARNIC_ICALL(Native, VORLA_DIRECTOR_CALL("Playable",
                                             "INTERNAL_CALL_SetDurationInternal(" VORLA_PLAYABLE_REF ",System.Double)"))
    (&playable, duration);
}

int32_t Playable::INTERNAL_CALL_GetInputCountInternal(Playable& playable)
{
    typedef int32_t (*Native)(Playable*);
    return TARNIC_ICALL(Native,
                        VORLA_DIRECTOR_CALL("Playable", "INTERNAL_CALL_GetInputCountInternal(" VORLA_PLAYABLE_REF ")"))(
        &playable);
}

int32_t Playable::INTERNAL_CALL_GetOutputCountInternal(Playable& playable)
{
    typedef int32_t (*Native)(Playable*);
    return TARNIC_ICALL(
        Native,
        VORLA_DIRECTOR_CALL("Playable", "INTERNAL_CALL_GetOutputCountInternal(" VORLA_PLAYABLE_REF ")"))(&playable);
}

void Playable::INTERNAL_CALL_GetInputInternal(Playable& playable, int32_t port, Playable& value)
{
    typedef void (*Native)(Playable*, int32_t, Playable*);
    TARNIC_ICALL(Native, VORLA_DIRECTOR_CALL("Playable", "INTERNAL_CALL_GetInputInternal(" VORLA_PLAYABLE_REF
                                                         ",System.Int32," VORLA_PLAYABLE_REF ")"))
    (&playable, port, &value);
}

void Playable::INTERNAL_CALL_GetOutputInternal(Playable& playable, int32_t port, Playable& value)
{
    typedef void (*Native)(Playable*, int32_t, Playable*);
    TARNIC_ICALL(Native, VORLA_DIRECTOR_CALL("Playable", "INTERNAL_CALL_GetOutputInternal(" VORLA_PLAYABLE_REF
                                                         ",System.Int32," VORLA_PLAYABLE_REF ")"))
    (&playable, port, &value);
}

void Playable::INTERNAL_CALL_SetInputWeightFromIndexInternal(Playable& playable, int32_t index, float weight)
{
    typedef void (*Native)(Playable*, int32_t, float);
    TARNIC_ICALL(Native,
                 VORLA_DIRECTOR_CALL("Playable", "INTERNAL_CALL_SetInputWeightFromIndexInternal(" VORLA_PLAYABLE_REF
                                                 ",System.Int32,System.Single)"))
    (&playable, index, weight);
}

float Playable::INTERNAL_CALL_GetInputWeightInternal(Playable& playable, int32_t index)
{
    typedef float (*Native)(Playable*, int32_t);
    return TARNIC_ICALL(Native,
                        VORLA_DIRECTOR_CALL("Playable", "INTERNAL_CALL_GetInputWeightInternal(" VORLA_PLAYABLE_REF
                                                        ",System.Int32)"))(&playable, index);
}

void Playables::Disconnect(Playable target, int32_t inputPort)
{
    target.CheckInputBounds(inputPort);
    INTERNAL_CALL_DisconnectInternal(target, inputPort);
}

Ref<System::Object> Playables::CastToInternal(Ref<System::Type> type, intptr_t handle, int32_t version)
{
    typedef TarnicObject* (*Native)(System::Type*, intptr_t, int32_t);
    return TARNIC_ICALL(Native,
                        VORLA_DIRECTOR_CALL("Playables", "CastToInternal(System.Type,System.IntPtr,System.Int32)"))(
        type.Get(), handle, version);
}

void Playables::INTERNAL_CALL_InternalDestroy(Playable& playable)
{
    typedef void (*Native)(Playable*);
    TARNIC_ICALL(Native, VORLA_DIRECTOR_CALL("Playables", "INTERNAL_CALL_InternalDestroy(" VORLA_PLAYABLE_REF ")"))
    (&playable);
}

bool Playables::INTERNAL_CALL_ConnectInternal(Playable& source, Playable& target, int32_t sourceOutputPort,
                                              int32_t targetInputPort)
{
    typedef bool (*Native)(Playable*, Playable*, int32_t, int32_t);
    return TARNIC_ICALL(Native, VORLA_DIRECTOR_CALL("Playables", "INTERNAL_CALL_ConnectInternal(" VORLA_PLAYABLE_REF
                                                                 "," VORLA_PLAYABLE_REF ",System.Int32,System.Int32)"))(
        &source, &target, sourceOutputPort, targetInputPort);
}

void Playables::INTERNAL_CALL_DisconnectInternal(Playable& target, int32_t inputPort)
{
    typedef void (*Native)(Playable*, int32_t);
    TARNIC_ICALL(Native, VORLA_DIRECTOR_CALL("Playables",
                                             "INTERNAL_CALL_DisconnectInternal(" VORLA_PLAYABLE_REF ",System.Int32)"))
    (&target, inputPort);
}

GenericMixerPlayable GenericMixerPlayable::Create()
{
    GenericMixerPlayable playable = {};
    InternalCreate(playable);
    return playable;
}

void GenericMixerPlayable::InternalCreate(GenericMixerPlayable& playable)
{
    typedef void (*Native)(GenericMixerPlayable*);
    TARNIC_ICALL(Native, VORLA_DIRECTOR_CALL("GenericMixerPlayable",
                                             "InternalCreate(VorlaEngine.Experimental.Director.GenericMixerPlayable&)"))
    (&playable);
}

} // namespace VorlaEngine::Experimental::Director

using VorlaEngine::Experimental::Director::GenericMixerPlayable;
using VorlaEngine::Experimental::Director::Playable;
using VorlaEngine::Experimental::Director::Playables;

TARNIC_DEFINE_STRUCT(Playable, "VorlaEngine.Experimental.Director", "Playable", [](TarnicClassBuilder& b) {
    b.StructField("m_Handle", &Playable::m_Handle, kTarnicFieldNotSerialized);
    b.StructField("m_Version", &Playable::m_Version, kTarnicFieldNotSerialized);
    TARNIC_METHOD(b, Playable, IsValid);
    TARNIC_METHOD(b, Playable, Destroy);
    TARNIC_METHOD(b, Playable, get_state);
    TARNIC_METHOD(b, Playable, set_state);
    TARNIC_METHOD(b, Playable, get_time);
    TARNIC_METHOD(b, Playable, set_time);
    TARNIC_METHOD(b, Playable, get_duration);
    TARNIC_METHOD(b, Playable, set_duration);
    TARNIC_METHOD(b, Playable, get_inputCount);
    TARNIC_METHOD(b, Playable, get_outputCount);
    TARNIC_METHOD(b, Playable, GetInput);
    TARNIC_METHOD(b, Playable, GetOutput);
    TARNIC_METHOD(b, Playable, SetInputWeight);
    TARNIC_METHOD(b, Playable, GetInputWeight);
    TARNIC_METHOD(b, Playable, GetInputs);
    VORLA_OVERLOAD(b, Playable, CheckInputBounds, bool(Playable::*)(int32_t));
    VORLA_OVERLOAD(b, Playable, CheckInputBounds, bool(Playable::*)(int32_t, bool));
    TARNIC_METHOD(b, Playable, Equals);
    TARNIC_METHOD(b, Playable, GetHashCode);
})
TARNIC_DEFINE_CLASS(Playables, "VorlaEngine.Experimental.Director", "Playables", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Playables, Connect);
    TARNIC_METHOD(b, Playables, Disconnect);
    TARNIC_METHOD(b, Playables, CastTo);
})
TARNIC_DEFINE_STRUCT(GenericMixerPlayable, "VorlaEngine.Experimental.Director", "GenericMixerPlayable",
                     [](TarnicClassBuilder& b) {
                         b.StructField("m_Playable", &GenericMixerPlayable::m_Playable, kTarnicFieldNotSerialized);
                         TARNIC_METHOD(b, GenericMixerPlayable, Create);
                         TARNIC_METHOD(b, GenericMixerPlayable, Destroy);
                         TARNIC_METHOD(b, GenericMixerPlayable, get_playable);
                     })
