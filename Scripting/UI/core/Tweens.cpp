#include "Scripting/UI/core/Tweens.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace VorlaEngine::UI {

void ColorTween::ApplyProgress(float t)
{
    if (!m_Target)
        return;
    Color c = Color::Lerp(m_From, m_To, Mathf::Clamp01(t));
    if (m_Channels == Channels::AlphaOnly) {
        c.r = m_From.r;
        c.g = m_From.g;
        c.b = m_From.b;
    } else if (m_Channels == Channels::ColorOnly) {
        c.a = m_From.a;
    }
    m_Target->Invoke(c);
}

void ColorTween::AddListener(Ref<ColorChangedEvent::Action> action)
{
    if (!m_Target)
        m_Target = TarnicNew<ColorChangedEvent>();
    m_Target->AddListener(action);
}

void FloatTween::ApplyProgress(float t)
{
    if (!m_Target)
        return;
    m_Target->Invoke(Mathf::Lerp(m_From, m_To, Mathf::Clamp01(t)));
}

void FloatTween::AddListener(Ref<FloatChangedEvent::Action> action)
{
    if (!m_Target)
        m_Target = TarnicNew<FloatChangedEvent>();
    m_Target->AddListener(action);
}

void ReportTweenWithoutHost()
{
    Debug::LogWarning(tarnic_string_new("TweenRunner: no host to run the tween on"));
}

float TweenFrameTime(bool unscaled)
{
    return unscaled ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::ColorTween;
using VorlaEngine::UI::FloatTween;

TARNIC_DEFINE_ENUM(VorlaEngine::UI::ColorTweenChannels, "VorlaEngine.UI", "ColorTweenChannels",
                   TARNIC_ENUM_VALUE(VorlaEngine::UI::ColorTweenChannels, AllChannels),
                   TARNIC_ENUM_VALUE(VorlaEngine::UI::ColorTweenChannels, ColorOnly),
                   TARNIC_ENUM_VALUE(VorlaEngine::UI::ColorTweenChannels, AlphaOnly))
TARNIC_DEFINE_STRUCT(VorlaEngine::UI::ColorTween, "VorlaEngine.UI", "ColorTween", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ColorTween, m_Target);
    TARNIC_FIELD(b, ColorTween, m_From);
    TARNIC_FIELD(b, ColorTween, m_To);
    TARNIC_FIELD(b, ColorTween, m_Channels);
    TARNIC_FIELD(b, ColorTween, m_Duration);
    TARNIC_FIELD(b, ColorTween, m_UnscaledTime);
    TARNIC_METHOD(b, ColorTween, get_from);
    TARNIC_METHOD(b, ColorTween, set_from);
    TARNIC_METHOD(b, ColorTween, get_to);
    TARNIC_METHOD(b, ColorTween, set_to);
    TARNIC_METHOD(b, ColorTween, get_channels);
    TARNIC_METHOD(b, ColorTween, set_channels);
    TARNIC_METHOD(b, ColorTween, get_duration);
    TARNIC_METHOD(b, ColorTween, set_duration);
    TARNIC_METHOD(b, ColorTween, get_unscaledTime);
    TARNIC_METHOD(b, ColorTween, set_unscaledTime);
    TARNIC_METHOD(b, ColorTween, ApplyProgress);
    TARNIC_METHOD(b, ColorTween, HasTarget);
    TARNIC_METHOD(b, ColorTween, UsesUnscaledTime);
    TARNIC_METHOD(b, ColorTween, GetDuration);
    TARNIC_METHOD(b, ColorTween, AddListener);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::UI::FloatTween, "VorlaEngine.UI", "FloatTween", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, FloatTween, m_Target);
    TARNIC_FIELD(b, FloatTween, m_From);
    TARNIC_FIELD(b, FloatTween, m_To);
    TARNIC_FIELD(b, FloatTween, m_Duration);
    TARNIC_FIELD(b, FloatTween, m_UnscaledTime);
    TARNIC_METHOD(b, FloatTween, get_from);
    TARNIC_METHOD(b, FloatTween, set_from);
    TARNIC_METHOD(b, FloatTween, get_to);
    TARNIC_METHOD(b, FloatTween, set_to);
    TARNIC_METHOD(b, FloatTween, get_duration);
    TARNIC_METHOD(b, FloatTween, set_duration);
    TARNIC_METHOD(b, FloatTween, get_unscaledTime);
    TARNIC_METHOD(b, FloatTween, set_unscaledTime);
    TARNIC_METHOD(b, FloatTween, ApplyProgress);
    TARNIC_METHOD(b, FloatTween, HasTarget);
    TARNIC_METHOD(b, FloatTween, UsesUnscaledTime);
    TARNIC_METHOD(b, FloatTween, GetDuration);
    TARNIC_METHOD(b, FloatTween, AddListener);
})
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::UI::TweenRunnerDefinition::StaticClass, "VorlaEngine.UI", "TweenRunner`1",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)
