#include "Game/ui/effects/ShimmerText.h"

#include <cmath>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::UI {

using VorlaEngine::Color;
using VorlaEngine::UI::Graphic;

ShimmerText::ShimmerText()
    : m_Count(0), m_Playing(false), m_Time(0), m_Spread(0), m_Waves(0), m_Period(0), m_Lead(0), m_Color(1, 1, 1, 1)
{
}

void ShimmerText::Init(int32_t waves, float spread, float lead)
{
    m_Waves = waves;
    m_Spread = spread;
    m_Lead = lead;
    m_Letters = GetComponentsInChildren<Graphic>(false);
    m_Count = m_Letters->get_Length();
    m_Offsets = Array<float>::New(m_Count);
    ComputeOffsets();
}

void ShimmerText::ComputeOffsets()
{
    if (m_Count <= 0) {
        m_Period = m_Spread + m_Lead;
        return;
    }
    const float x0 = m_Letters[0]->get_transform()->get_localPosition().x;
    const float x1 = m_Letters[m_Count - 1]->get_transform()->get_localPosition().x;
    const float width = x1 - x0;
    for (int32_t i = 0; i < m_Count; ++i) {
        // A zero width would divide by zero: every letter starts with the first.
        const float share = width != 0 ? (m_Letters[i]->get_transform()->get_localPosition().x - x0) / width : 0.0f;
        m_Offsets[i] = -m_Lead - m_Spread * share;
        m_Letters[i]->set_color(Color(1, 1, 1, 0));
    }
    m_Period = m_Spread - m_Offsets[m_Count - 1] + m_Lead;
}

void ShimmerText::Play(float delay)
{
    m_Playing = true;
    m_Time = -delay;
}

void ShimmerText::Stop()
{
    m_Playing = false;
    for (int32_t i = 0; i < m_Count; ++i)
        m_Letters[i]->set_color(Color(1, 1, 1, 0));
}

bool ShimmerText::Update(float dt)
{
    if (!m_Playing)
        return false;
    m_Time += dt;
    if (m_Time > m_Period)
        m_Time -= m_Period;
    if (m_Count <= 0)
        return true;
    const float flash = 1.0f / static_cast<float>(m_Waves);
    for (int32_t i = 0; i < m_Count; ++i) {
        float t = m_Offsets[i] + m_Time;
        t = t < 0 ? 0 : (t > flash ? flash : t);
        const float s = std::sin(t * static_cast<float>(m_Waves) * 6.2831855f - 1.5707964f);
        m_Letters[i]->set_color(Color(1, 1, 1, (s * 0.5f + 0.5f) * kPeakAlpha));
    }
    return m_Playing;
}

void ShimmerText::SetColor(float r, float g, float b, float a)
{
    m_Color = Color(r, g, b, a);
    if (!m_Letters)
        return;
    for (int32_t i = 0; i < m_Letters->get_Length(); ++i)
        m_Letters[i]->set_color(m_Color);
}

} // namespace Game::UI

using Game::UI::ShimmerText;

TARNIC_DEFINE_CLASS(Game::UI::ShimmerText, "Game.UI", "ShimmerText", [](TarnicClassBuilder& b) {
    b.Field("letters", &ShimmerText::m_Letters, kTarnicFieldPrivate);
    b.Field("offsets", &ShimmerText::m_Offsets, kTarnicFieldPrivate);
    b.Field("count", &ShimmerText::m_Count, kTarnicFieldPrivate);
    b.Field("playing", &ShimmerText::m_Playing, kTarnicFieldPrivate);
    b.Field("time", &ShimmerText::m_Time, kTarnicFieldPrivate);
    b.Field("spread", &ShimmerText::m_Spread, kTarnicFieldPrivate);
    b.Field("waves", &ShimmerText::m_Waves, kTarnicFieldPrivate);
    b.Field("period", &ShimmerText::m_Period, kTarnicFieldPrivate);
    b.Field("lead", &ShimmerText::m_Lead, kTarnicFieldPrivate);
    b.Field("color", &ShimmerText::m_Color, kTarnicFieldPrivate);
    TarnicAddConstructor<ShimmerText>(b);
    TARNIC_METHOD(b, ShimmerText, Init);
    TARNIC_METHOD(b, ShimmerText, ComputeOffsets);
    TARNIC_METHOD(b, ShimmerText, Play);
    TARNIC_METHOD(b, ShimmerText, Stop);
    TARNIC_METHOD(b, ShimmerText, SetColor);
    TARNIC_METHOD(b, ShimmerText, GetColor);
    TARNIC_METHOD(b, ShimmerText, IsPlaying);
})
