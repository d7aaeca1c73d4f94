#include "Game/ui/common/PulseHighlight.h"

#include <cmath>

#include "Game/ui/common/ITouchButton.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::UI {

using VorlaEngine::Color;
using VorlaEngine::SpriteRenderer;

PulseHighlight::PulseHighlight() : m_Time(0), m_Brightness(1), m_StopFrom(1), m_Pulsing(false), m_Stopping(false) {}

void PulseHighlight::Collect()
{
    if (m_Renderers)
        return;
    m_Renderers = GetComponentsInChildren<SpriteRenderer>(true);
    m_BaseColors = Array<Color>::New(m_Renderers->get_Length());
    for (int32_t i = 0; i < m_Renderers->get_Length(); ++i)
        m_BaseColors[i] = m_Renderers[i]->get_color();
}

void PulseHighlight::Apply()
{
    for (int32_t i = 0; i < m_Renderers->get_Length(); ++i) {
        const Color base = m_BaseColors[i];
        m_Renderers[i]->set_color(Color(base.r * m_Brightness, base.g * m_Brightness, base.b * m_Brightness, base.a));
    }
}

void PulseHighlight::StartPulse()
{
    if (m_Pulsing)
        return;
    Collect();
    m_Pulsing = true;
    m_Stopping = false;
    m_Time = 0;
    m_Brightness = 1;
    Apply();
}

void PulseHighlight::StopPulse()
{
    if (!m_Pulsing)
        return;
    m_Pulsing = false;
    m_Stopping = true;
    m_Time = 0;
    m_StopFrom = m_Brightness;
}

void PulseHighlight::Update()
{
    Tick(VorlaEngine::Time::get_deltaTime());
}

void PulseHighlight::Tick(float dt)
{
    if (m_Pulsing) {
        m_Time += dt;
        m_Brightness = std::cos(2.0f * 3.14159265f * m_Time) * kDepth + kMiddle;
    } else if (m_Stopping) {
        m_Time += dt;
        if (m_Time >= kStopTime) {
            m_Brightness = 1;
            m_Stopping = false;
        } else {
            m_Brightness = m_StopFrom + (1 - m_StopFrom) * (m_Time / kStopTime);
        }
    } else {
        return;
    }
    Apply();
}

} // namespace Game::UI

using Game::UI::ITouchButton;
using Game::UI::PulseHighlight;

TARNIC_DEFINE_INTERFACE(Game::UI::ITouchButton, "Game.UI", "ITouchButton", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ITouchButton, get_Index);
    TARNIC_METHOD(b, ITouchButton, set_Index);
    TARNIC_METHOD(b, ITouchButton, GetTouchRect);
    TARNIC_METHOD(b, ITouchButton, GetIntValue);
    TARNIC_METHOD(b, ITouchButton, SetIntValue);
    TARNIC_METHOD(b, ITouchButton, GetValue);
    TARNIC_METHOD(b, ITouchButton, SetValue);
    TARNIC_METHOD(b, ITouchButton, GetColor);
    TARNIC_METHOD(b, ITouchButton, SetColor);
    TARNIC_METHOD(b, ITouchButton, IgnoresDragOut);
    TARNIC_METHOD(b, ITouchButton, SetIndex);
    TARNIC_METHOD(b, ITouchButton, Hold);
    TARNIC_METHOD(b, ITouchButton, Press);
    TARNIC_METHOD(b, ITouchButton, Release);
    TARNIC_METHOD(b, ITouchButton, Click);
})
TARNIC_DEFINE_CLASS(Game::UI::PulseHighlight, "Game.UI", "PulseHighlight", [](TarnicClassBuilder& b) {
    b.Field("renderers", &PulseHighlight::m_Renderers, kTarnicFieldPrivate);
    b.Field("baseColors", &PulseHighlight::m_BaseColors, kTarnicFieldPrivate);
    b.Field("time", &PulseHighlight::m_Time, kTarnicFieldPrivate);
    b.Field("brightness", &PulseHighlight::m_Brightness, kTarnicFieldPrivate);
    b.Field("stopFrom", &PulseHighlight::m_StopFrom, kTarnicFieldPrivate);
    b.Field("pulsing", &PulseHighlight::m_Pulsing, kTarnicFieldPrivate);
    b.Field("stopping", &PulseHighlight::m_Stopping, kTarnicFieldPrivate);
    TarnicAddConstructor<PulseHighlight>(b);
    TARNIC_METHOD(b, PulseHighlight, StartPulse);
    TARNIC_METHOD(b, PulseHighlight, StopPulse);
    TARNIC_METHOD(b, PulseHighlight, Update);
})
