// VorlaEngine.Experimental.Director.Playable, Playables and GenericMixerPlayable: a script's
// handle on a node of a playable graph (the engine's handle record and the version it had),
// the static connect, disconnect, cast and destroy operations, and the one playable scripts
// create themselves. The default value (null, 0) was never created; the engine's "nothing
// connected" is (null, 10).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/director/FrameData.h"

namespace System {
class Type;
}

namespace VorlaEngine::Experimental::Director {

struct Playable
{
    TARNIC_STRUCT(Playable)

    intptr_t m_Handle;
    int32_t m_Version;

    // Never throws; false for a destroyed or never-created playable.
    bool IsValid() { return INTERNAL_CALL_IsValidInternal(*this); }
    void Destroy();

    PlayState get_state() { return INTERNAL_CALL_GetPlayStateInternal(*this); }
    void set_state(PlayState value) { INTERNAL_CALL_SetPlayStateInternal(*this, value); }
    double get_time() { return INTERNAL_CALL_GetTimeInternal(*this); }
    void set_time(double value) { INTERNAL_CALL_SetTimeInternal(*this, value); }
    double get_duration() { return INTERNAL_CALL_GetDurationInternal(*this); }
    void set_duration(double value) { INTERNAL_CALL_SetDurationInternal(*this, value); }
    int32_t get_inputCount() { return INTERNAL_CALL_GetInputCountInternal(*this); }
    int32_t get_outputCount() { return INTERNAL_CALL_GetOutputCountInternal(*this); }

    // The connected playable, or the null playable for an empty or missing port.
    Playable GetInput(int32_t inputPort);
    Playable GetOutput(int32_t outputPort);
    // The index is checked here, before the engine sees it; true.
    bool SetInputWeight(int32_t inputIndex, float weight);
    // 0 for an index outside the inputs.
    float GetInputWeight(int32_t index) { return INTERNAL_CALL_GetInputWeightInternal(*this, index); }
    Ref<Array<Playable>> GetInputs();

    // True for an index of an input (and for -1 with acceptAny); otherwise throws
    // System.IndexOutOfRangeException.
    bool CheckInputBounds(int32_t inputIndex) { return CheckInputBounds(inputIndex, false); }
    bool CheckInputBounds(int32_t inputIndex, bool acceptAny);

    // Equal to any object whose hash code matches (the low 32 bits of the handle XOR the
    // version); never equal to null.
    bool Equals(Ref<TarnicObject> other);
    int32_t GetHashCode() const { return static_cast<int32_t>(static_cast<uint32_t>(m_Handle)) ^ m_Version; }

    static bool INTERNAL_CALL_IsValidInternal(Playable& playable);
    static PlayState INTERNAL_CALL_GetPlayStateInternal(Playable& playable);
    static void INTERNAL_CALL_SetPlayStateInternal(Playable& playable, PlayState state);
    static double INTERNAL_CALL_GetTimeInternal(Playable& playable);
    static void INTERNAL_CALL_SetTimeInternal(Playable& playable, double time);
    static double INTERNAL_CALL_GetDurationInternal(Playable& playable);
    static void INTERNAL_CALL_SetDurationInternal(Playable& playable, double duration);
    static int32_t INTERNAL_CALL_GetInputCountInternal(Playable& playable);
    static int32_t INTERNAL_CALL_GetOutputCountInternal(Playable& playable);
    static void INTERNAL_CALL_GetInputInternal(Playable& playable, int32_t port, Playable& value);
    static void INTERNAL_CALL_GetOutputInternal(Playable& playable, int32_t port, Playable& value);
    static void INTERNAL_CALL_SetInputWeightFromIndexInternal(Playable& playable, int32_t index, float weight);
    static float INTERNAL_CALL_GetInputWeightInternal(Playable& playable, int32_t index);
};

static_assert(sizeof(Playable) == 16 && offsetof(Playable, m_Version) == 8,
              "the engine reads and writes playables with this layout");

class Playables : public System::Object
{
    TARNIC_CLASS(Playables, System::Object)

    static bool Connect(Playable source, Playable target, int32_t sourceOutputPort, int32_t targetInputPort)
    {
        return INTERNAL_CALL_ConnectInternal(source, target, sourceOutputPort, targetInputPort);
    }
    // The port is checked on the target first.
    static void Disconnect(Playable target, int32_t inputPort);
    // A new object of the type holding the playable's handle; null for a stale handle;
    // System.InvalidCastException for a type the playable is not of.
    static Ref<System::Object> CastTo(Playable playable, Ref<System::Type> type)
    {
        return CastToInternal(type, playable.m_Handle, playable.m_Version);
    }

    static void InternalDestroy(Playable& playable) { INTERNAL_CALL_InternalDestroy(playable); }

    static Ref<System::Object> CastToInternal(Ref<System::Type> type, intptr_t handle, int32_t version);
    static void INTERNAL_CALL_InternalDestroy(Playable& playable);
    static bool INTERNAL_CALL_ConnectInternal(Playable& source, Playable& target, int32_t sourceOutputPort,
                                              int32_t targetInputPort);
    static void INTERNAL_CALL_DisconnectInternal(Playable& target, int32_t inputPort);
};

struct GenericMixerPlayable
{
    TARNIC_STRUCT(GenericMixerPlayable)

    Playable m_Playable;

    static GenericMixerPlayable Create();
    void Destroy() { m_Playable.Destroy(); }
    Playable get_playable() const { return m_Playable; }
    operator Playable() const { return m_Playable; }

    static void InternalCreate(GenericMixerPlayable& playable);
};

} // namespace VorlaEngine::Experimental::Director
