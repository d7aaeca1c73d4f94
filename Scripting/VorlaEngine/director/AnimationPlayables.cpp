#include "Scripting/VorlaEngine/director/AnimationPlayables.h"

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/director/AnimatorControllerPlayable.h"
#include "Scripting/VorlaEngine/director/DirectorTexts.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"

namespace VorlaEngine::Experimental::Director::PlayableInputs {

int32_t AddInput(Playable target, Playable input)
{
    if (!Playables::Connect(input, target, -1, -1))
        tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), DirectorTexts::kAddInputFailed);
    return target.get_inputCount() - 1;
}

bool SetInput(Playable target, Playable source, int32_t index)
{
    target.CheckInputBounds(index);
    if (target.GetInput(index).IsValid())
        Playables::Disconnect(target, index);
    return Playables::Connect(source, target, -1, index);
}

bool SetInputs(Playable target, Ref<PlayableSources> sources)
{
    for (int32_t i = 0; i < target.get_inputCount(); ++i)
        Playables::Disconnect(target, i);
    bool connected = false;
    int32_t i = 0;
    Ref<System::Collections::Generic::IEnumerator<Playable>> e = sources->GetTypedEnumerator();
    try {
        while (e->MoveNext()) {
            const Playable source = e->Current();
            const int32_t port = i < target.get_inputCount() ? i : -1;
            connected |= Playables::Connect(source, target, -1, port);
            target.CheckInputBounds(i);
            target.SetInputWeight(i, 1.0f);
            ++i;
        }
    } catch (...) {
        e->Dispose();
        throw;
    }
    e->Dispose();
    for (; i < target.get_inputCount(); ++i) {
        target.CheckInputBounds(i);
        target.SetInputWeight(i, 0.0f);
    }
    return connected;
}

bool RemoveInput(Playable target, int32_t index)
{
    target.CheckInputBounds(index);
    Playables::Disconnect(target, index);
    return true;
}

bool RemoveAllInputs(Playable target)
{
    const int32_t count = target.get_inputCount();
    for (int32_t i = 0; i < count; ++i)
        RemoveInput(target, i);
    return true;
}

} // namespace VorlaEngine::Experimental::Director::PlayableInputs

namespace {

using namespace VorlaEngine::Experimental::Director;

template <class V> void TypedPlayableMembers(TarnicClassBuilder& b)
{
    VORLA_OVERLOAD(b, V, AddInput, int32_t(TypedPlayable<V>::*)(Playable));
    VORLA_OVERLOAD(b, V, SetInput, bool(TypedPlayable<V>::*)(Playable, int32_t));
    VORLA_OVERLOAD(b, V, SetInputs, bool(TypedPlayable<V>::*)(Ref<PlayableSources>));
    VORLA_OVERLOAD(b, V, RemoveInput, bool(TypedPlayable<V>::*)(int32_t));
    VORLA_OVERLOAD(b, V, RemoveAllInputs, bool(TypedPlayable<V>::*)());
    VORLA_OVERLOAD(b, V, AddInput, int32_t(*)(V, Playable));
    VORLA_OVERLOAD(b, V, SetInput, bool (*)(V, Playable, int32_t));
    VORLA_OVERLOAD(b, V, SetInputs, bool (*)(V, Ref<PlayableSources>));
    VORLA_OVERLOAD(b, V, RemoveInput, bool (*)(V, int32_t));
    VORLA_OVERLOAD(b, V, RemoveAllInputs, bool (*)(V));
    TARNIC_METHOD(b, V, get_inputCount);
    TARNIC_METHOD(b, V, GetInput);
    TARNIC_METHOD(b, V, IsValid);
    TARNIC_METHOD(b, V, Equals);
    TARNIC_METHOD(b, V, GetHashCode);
}

// A typed playable holding its Playable.
template <class V> void WrapperMembers(TarnicClassBuilder& b)
{
    b.StructField("m_Playable", &V::m_Playable, kTarnicFieldNotSerialized);
    TypedPlayableMembers<V>(b);
}

void ControllerPlayableMembers(TarnicClassBuilder& b)
{
    typedef AnimatorControllerPlayable V;
    TARNIC_STRUCT_FIELD(b, V, m_Handle);
    TARNIC_STRUCT_FIELD(b, V, m_Version);
    TypedPlayableMembers<V>(b);
}

} // namespace

TARNIC_DEFINE_STRUCT(AnimationPlayable, "VorlaEngine.Experimental.Director", "AnimationPlayable",
                     &WrapperMembers<AnimationPlayable>)
TARNIC_DEFINE_STRUCT(AnimationClipPlayable, "VorlaEngine.Experimental.Director", "AnimationClipPlayable",
                     &WrapperMembers<AnimationClipPlayable>)
TARNIC_DEFINE_STRUCT(AnimationMixerPlayable, "VorlaEngine.Experimental.Director", "AnimationMixerPlayable",
                     &WrapperMembers<AnimationMixerPlayable>)
TARNIC_DEFINE_STRUCT(AnimationLayerMixerPlayable, "VorlaEngine.Experimental.Director", "AnimationLayerMixerPlayable",
                     &WrapperMembers<AnimationLayerMixerPlayable>)
TARNIC_DEFINE_STRUCT(AnimatorControllerPlayable, "VorlaEngine.Experimental.Director", "AnimatorControllerPlayable",
                     &ControllerPlayableMembers)
