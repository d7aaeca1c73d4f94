// VorlaEngine.UI.ColorTween, FloatTween and TweenRunner`1: small value records that move a
// colour or a float from one value to another over a duration, pushing each frame's value
// through their target event, and the runner that plays one of them at a time as a coroutine
// on a host behaviour. Main thread only; steps run in the engine's coroutine phase.
#pragma once

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/VorlaEngine/events/EngineEvent.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine::UI {

// Which channels of a colour tween move.
enum class ColorTweenChannels : int32_t
{
    AllChannels = 0,
    ColorOnly = 1, // r, g and b
    AlphaOnly = 2,
};

struct ColorTween
{
    TARNIC_STRUCT(ColorTween)

    typedef ColorTweenChannels Channels;
    typedef EngineEventOf<Color> ColorChangedEvent;

    Color get_from() const { return m_From; }
    void set_from(Color value) { m_From = value; }
    Color get_to() const { return m_To; }
    void set_to(Color value) { m_To = value; }
    Channels get_channels() const { return m_Channels; }
    void set_channels(Channels value) { m_Channels = value; }
    float get_duration() const { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool get_unscaledTime() const { return m_UnscaledTime; }
    void set_unscaledTime(bool value) { m_UnscaledTime = value; }

    // The colour at fraction t (clamped to 0..1) to the target; the channels left out keep
    // the start colour's values.
    void ApplyProgress(float t);
    bool HasTarget() const { return static_cast<bool>(m_Target); }
    bool UsesUnscaledTime() const { return m_UnscaledTime; }
    float GetDuration() const { return m_Duration; }
    void AddListener(Ref<ColorChangedEvent::Action> action);

    Ref<ColorChangedEvent> m_Target;
    Color m_From;
    Color m_To;
    Channels m_Channels;
    float m_Duration;
    bool m_UnscaledTime;
};

struct FloatTween
{
    TARNIC_STRUCT(FloatTween)

    typedef EngineEventOf<float> FloatChangedEvent;

    float get_from() const { return m_From; }
    void set_from(float value) { m_From = value; }
    float get_to() const { return m_To; }
    void set_to(float value) { m_To = value; }
    float get_duration() const { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool get_unscaledTime() const { return m_UnscaledTime; }
    void set_unscaledTime(bool value) { m_UnscaledTime = value; }

    void ApplyProgress(float t);
    bool HasTarget() const { return static_cast<bool>(m_Target); }
    bool UsesUnscaledTime() const { return m_UnscaledTime; }
    float GetDuration() const { return m_Duration; }
    void AddListener(Ref<FloatChangedEvent::Action> action);

    Ref<FloatChangedEvent> m_Target;
    float m_From;
    float m_To;
    float m_Duration;
    bool m_UnscaledTime;
};

struct TweenRunnerDefinition
{
    static TarnicClass* StaticClass();
};

// Logs that Run found no (live) host.
void ReportTweenWithoutHost();
// The frame's time step, scaled or not.
float TweenFrameTime(bool unscaled);

template <class T> class TweenRunner : public System::Object
{
public:
    typedef System::Object TarnicBaseType;
    static TarnicClass* StaticClass();
    TweenRunner() = default;
    explicit TweenRunner(TarnicRawInit raw) : System::Object(raw) {}

    void Bind(Ref<ScriptBehaviour> host) { m_Host = host; }
    // Stops a running tween, then plays this one; an inactive host gets the final value now.
    void Run(T info)
    {
        if (!Object::op_Implicit(m_Host)) {
            ReportTweenWithoutHost();
            return;
        }
        Stop();
        if (!m_Host->get_gameObject()->get_activeInHierarchy()) {
            info.ApplyProgress(1.0f);
            return;
        }
        m_Running = Animate(info);
        m_Host->StartCoroutine(m_Running);
    }
    // The stopped tween does not deliver its final value.
    void Stop()
    {
        if (!m_Running)
            return;
        m_Host->StopCoroutine(m_Running);
        m_Running = nullptr;
    }
    static TarnicCoroutine Animate(T info)
    {
        if (!info.HasTarget())
            co_return;
        float elapsed = 0.0f;
        while (elapsed < info.GetDuration()) {
            elapsed += TweenFrameTime(info.UsesUnscaledTime());
            info.ApplyProgress(Mathf::Clamp01(elapsed / info.GetDuration()));
            co_yield nullptr;
        }
        info.ApplyProgress(1.0f);
    }

    Ref<ScriptBehaviour> m_Host;
    Ref<System::Collections::IEnumerator> m_Running;
};

template <class T> void TweenRunnerMembers(TarnicClassBuilder& b)
{
    typedef TweenRunner<T> R;
    b.Field("m_Host", &R::m_Host, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_Running", &R::m_Running, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.template Method<&R::Bind>("Bind");
    b.template Method<&R::Run>("Run");
    b.template Method<&R::Stop>("Stop");
}

template <class T> TarnicClass* TweenRunner<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(TweenRunner<T>, "VorlaEngine.UI", "TweenRunner`1", &TweenRunnerDefinition::StaticClass,
                                &TweenRunnerMembers<T>, &TarnicClassOf<T>::Get)
}

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::ColorTweenChannels)
