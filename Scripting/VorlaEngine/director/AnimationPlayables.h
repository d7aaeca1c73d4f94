// The typed animation playables of VorlaEngine.Experimental.Director (AnimationPlayable,
// AnimationClipPlayable, AnimationMixerPlayable, AnimationLayerMixerPlayable; the controller
// playable has its own header): values wrapping one Playable, with the input members every
// typed playable shares. The engine makes them through Playables.CastTo.
#pragma once

#include "Platform/tarnic/collections/TarnicEnumerable.h"
#include "Scripting/VorlaEngine/director/Playable.h"

namespace VorlaEngine::Experimental::Director {

typedef System::Collections::Generic::IEnumerable<Playable> PlayableSources;

// The input operations on a target playable, shared by the typed wrappers and
// CustomAnimationPlayable.
namespace PlayableInputs {
// Appends; the new input's index, or System.InvalidOperationException when the engine refuses.
int32_t AddInput(Playable target, Playable input);
// Replaces the source of an existing input.
bool SetInput(Playable target, Playable source, int32_t index);
// The sources in order, each at weight 1; inputs left over stay disconnected at weight 0.
// The OR of the connection results.
bool SetInputs(Playable target, Ref<PlayableSources> sources);
bool RemoveInput(Playable target, int32_t index);
// Every input disconnected (the inputs stay, empty); true.
bool RemoveAllInputs(Playable target);
} // namespace PlayableInputs

// The members of a typed playable Self, which gives its playable with ToPlayable().
template <class Self> struct TypedPlayable
{
    Playable Wrapped() const { return static_cast<const Self*>(this)->ToPlayable(); }

    int32_t AddInput(Playable input) { return PlayableInputs::AddInput(Wrapped(), input); }
    bool SetInput(Playable source, int32_t index) { return PlayableInputs::SetInput(Wrapped(), source, index); }
    bool SetInputs(Ref<PlayableSources> sources) { return PlayableInputs::SetInputs(Wrapped(), sources); }
    bool RemoveInput(int32_t index) { return PlayableInputs::RemoveInput(Wrapped(), index); }
    bool RemoveAllInputs() { return PlayableInputs::RemoveAllInputs(Wrapped()); }

    static int32_t AddInput(Self parent, Playable input) { return parent.AddInput(input); }
    static bool SetInput(Self parent, Playable source, int32_t index) { return parent.SetInput(source, index); }
    static bool SetInputs(Self parent, Ref<PlayableSources> sources) { return parent.SetInputs(sources); }
    static bool RemoveInput(Self parent, int32_t index) { return parent.RemoveInput(index); }
    static bool RemoveAllInputs(Self parent) { return parent.RemoveAllInputs(); }

    int32_t get_inputCount() { return Wrapped().get_inputCount(); }
    Playable GetInput(int32_t index) { return Wrapped().GetInput(index); }
    bool IsValid() { return Wrapped().IsValid(); }
    bool Equals(Ref<TarnicObject> other) { return Wrapped().Equals(other); }
    int32_t GetHashCode() const { return Wrapped().GetHashCode(); }
    operator Playable() const { return Wrapped(); }
};

#define VORLA_TYPED_PLAYABLE(Name)                                                                                     \
    struct Name : TypedPlayable<Name>                                                                                  \
    {                                                                                                                  \
        TARNIC_STRUCT(Name)                                                                                            \
        Playable m_Playable;                                                                                           \
        Playable ToPlayable() const { return m_Playable; }                                                             \
    };

VORLA_TYPED_PLAYABLE(AnimationPlayable)
VORLA_TYPED_PLAYABLE(AnimationClipPlayable)
VORLA_TYPED_PLAYABLE(AnimationMixerPlayable)
VORLA_TYPED_PLAYABLE(AnimationLayerMixerPlayable)

#undef VORLA_TYPED_PLAYABLE

} // namespace VorlaEngine::Experimental::Director
