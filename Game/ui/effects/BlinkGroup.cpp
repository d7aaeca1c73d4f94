#include "Game/ui/effects/BlinkGroup.h"

#include <cmath>

#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Graphic.h"

namespace Game::UI {

using VorlaEngine::UI::Graphic;

BlinkGroup::BlinkGroup() : m_Color(1, 1, 1, 1), m_Time(0), m_State(kIdle), m_FadeFrom(1) {}

void BlinkGroup::Init()
{
    m_Graphics = GetComponentsInChildren<Graphic>(false);
}

void BlinkGroup::StartBlink()
{
    if (m_State == kBlinking)
        return;
    m_Time = 0;
    m_State = kBlinking;
}

void BlinkGroup::StopBlink()
{
    if (m_State != kBlinking)
        return;
    m_Time = 0;
    m_FadeFrom = m_Color.a;
    Apply();
    m_State = kFadingBack;
}

void BlinkGroup::Update(float dt)
{
    if (m_State == kIdle)
        return;
    m_Time += dt;
    if (m_State == kFadingBack) {
        if (m_Time < kFadeBackSeconds) {
            m_Color.a = Easing::OutQuad(m_FadeFrom, 1, m_Time / kFadeBackSeconds);
        } else {
            m_Color.a = 1;
            m_State = kIdle;
        }
    } else {
        m_Color.a = std::cos(m_Time * 6.2831855f) * 0.35f + 0.65f;
    }
    Apply();
}

void BlinkGroup::Apply()
{
    for (int32_t i = 0; i < m_Graphics->get_Length(); ++i)
        m_Graphics[i]->set_color(m_Color);
}

} // namespace Game::UI

using Game::UI::BlinkGroup;

TARNIC_DEFINE_CLASS(Game::UI::BlinkGroup, "Game.UI", "BlinkGroup", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Game::UI::BlinkGroup, Game::UI::IBlinkGroup);
    b.Field("graphics", &BlinkGroup::m_Graphics, kTarnicFieldPrivate);
    b.Field("color", &BlinkGroup::m_Color, kTarnicFieldPrivate);
    b.Field("time", &BlinkGroup::m_Time, kTarnicFieldPrivate);
    b.Field("state", &BlinkGroup::m_State, kTarnicFieldPrivate);
    b.Field("fadeFrom", &BlinkGroup::m_FadeFrom, kTarnicFieldPrivate);
    TarnicAddConstructor<BlinkGroup>(b);
    TARNIC_METHOD(b, BlinkGroup, Init);
    TARNIC_METHOD(b, BlinkGroup, StartBlink);
    TARNIC_METHOD(b, BlinkGroup, StopBlink);
})
