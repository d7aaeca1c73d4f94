#include "Game/InGame/hud/SpriteRevealGroup.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::SpriteRenderer;

SpriteRevealGroup::SpriteRevealGroup() : m_Color(1, 1, 1, 1), m_Timer(0), m_State(kHidden), m_Index(0) {}

int32_t SpriteRevealGroup::Count() const
{
    return m_Renderers ? m_Renderers->get_Length() : 0;
}

void SpriteRevealGroup::SetAlpha(int32_t index, float alpha)
{
    m_Renderers[index]->set_color(Color(m_Color.r, m_Color.g, m_Color.b, alpha));
}

void SpriteRevealGroup::Init()
{
    m_Renderers = GetComponentsInChildren<SpriteRenderer>(true);
    if (Count() > 0)
        m_Color = m_Renderers[0]->get_color();
    Reset();
}

void SpriteRevealGroup::Reset()
{
    for (int32_t i = 0; i < Count(); ++i)
        m_Renderers[i]->set_enabled(false);
    m_State = kHidden;
}

void SpriteRevealGroup::StartReveal()
{
    m_Index = 0;
    m_Timer = 0;
    // A group without sprites has nothing to wipe in.
    m_State = Count() > 0 ? kRevealing : kShown;
    for (int32_t i = 0; i < Count(); ++i) {
        SetAlpha(i, 0);
        m_Renderers[i]->set_enabled(true);
    }
}

void SpriteRevealGroup::StartFadeOut()
{
    m_Timer = 0;
    m_State = kFadingOut;
}

void SpriteRevealGroup::Update(float dt)
{
    if (m_State == kRevealing) {
        m_Timer += dt;
        // A long frame reveals several sprites; the time past each slot carries over.
        while (m_Timer >= kRevealStep) {
            SetAlpha(m_Index, 1);
            m_Timer -= kRevealStep;
            if (++m_Index >= Count()) {
                m_State = kShown;
                return;
            }
        }
        SetAlpha(m_Index, m_Timer / kRevealStep);
    } else if (m_State == kFadingOut) {
        m_Timer += dt;
        if (m_Timer < kFadeTime) {
            for (int32_t i = 0; i < Count(); ++i)
                SetAlpha(i, 1 - m_Timer / kFadeTime);
            return;
        }
        for (int32_t i = 0; i < Count(); ++i)
            m_Renderers[i]->set_enabled(false);
        m_State = kHidden;
    }
}

} // namespace Game::InGame

using Game::InGame::SpriteRevealGroup;

TARNIC_DEFINE_CLASS(Game::InGame::SpriteRevealGroup, "Game.InGame", "SpriteRevealGroup", [](TarnicClassBuilder& b) {
    b.Field("color", &SpriteRevealGroup::m_Color, kTarnicFieldPrivate);
    b.Field("renderers", &SpriteRevealGroup::m_Renderers, kTarnicFieldPrivate);
    b.Field("timer", &SpriteRevealGroup::m_Timer, kTarnicFieldPrivate);
    b.Field("state", &SpriteRevealGroup::m_State, kTarnicFieldPrivate);
    b.Field("index", &SpriteRevealGroup::m_Index, kTarnicFieldPrivate);
    TarnicAddConstructor<SpriteRevealGroup>(b);
    TARNIC_METHOD(b, SpriteRevealGroup, Init);
    TARNIC_METHOD(b, SpriteRevealGroup, Reset);
    TARNIC_METHOD(b, SpriteRevealGroup, StartReveal);
    TARNIC_METHOD(b, SpriteRevealGroup, StartFadeOut);
})
