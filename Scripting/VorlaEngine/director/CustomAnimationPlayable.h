// VorlaEngine.Experimental.Director.CustomAnimationPlayable: the base of script playables.
// The engine makes one through Playables.CastTo, setting its handle with "SetHandle" before
// the constructor runs; made with new from a script it has no handle and the constructor
// throws System.InvalidOperationException.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/director/AnimationPlayables.h"

namespace VorlaEngine::Experimental::Director {

class CustomAnimationPlayable : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(CustomAnimationPlayable, System::Object)
    CustomAnimationPlayable();

    void SetHandle(int32_t version, void* handle);
    void Destroy();

    // Notifications of the engine, empty unless a script playable overrides them.
    virtual void PrepareFrame(FrameData) {}
    virtual void OnSetTime(float) {}
    virtual void OnSetPlayState(PlayState) {}

    // (handle, version); System.NullReferenceException for null.
    static Playable op_Implicit(Ref<CustomAnimationPlayable> playable);
    Playable ToPlayable() { return op_Implicit(this); }

    int32_t get_inputCount() { return ToPlayable().get_inputCount(); }
    Playable GetInput(int32_t inputPort) { return ToPlayable().GetInput(inputPort); }
    int32_t get_outputCount() { return ToPlayable().get_outputCount(); }
    Playable GetOutput(int32_t outputPort) { return ToPlayable().GetOutput(outputPort); }
    float GetInputWeight(int32_t index) { return ToPlayable().GetInputWeight(index); }
    bool SetInputWeight(int32_t inputIndex, float weight) { return ToPlayable().SetInputWeight(inputIndex, weight); }
    PlayState get_state() { return ToPlayable().get_state(); }
    void set_state(PlayState value) { ToPlayable().set_state(value); }
    double get_time() { return ToPlayable().get_time(); }
    void set_time(double value) { ToPlayable().set_time(value); }
    double get_duration() { return ToPlayable().get_duration(); }
    void set_duration(double value) { ToPlayable().set_duration(value); }
    int32_t AddInput(Playable input) { return PlayableInputs::AddInput(ToPlayable(), input); }
    bool SetInput(Playable source, int32_t index) { return PlayableInputs::SetInput(ToPlayable(), source, index); }
    bool SetInputs(Ref<PlayableSources> sources) { return PlayableInputs::SetInputs(ToPlayable(), sources); }
    bool RemoveInput(int32_t index) { return PlayableInputs::RemoveInput(ToPlayable(), index); }
    bool RemoveAllInputs() { return PlayableInputs::RemoveAllInputs(ToPlayable()); }

    intptr_t m_Handle;
    int32_t m_Version;
};

} // namespace VorlaEngine::Experimental::Director
