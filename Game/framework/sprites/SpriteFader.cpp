#include "Game/framework/sprites/SpriteFader.h"

#include "Game/framework/core/GameConfig.h"
#include "Game/framework/sprites/StillTime.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game {

using VorlaEngine::Color;
using VorlaEngine::SpriteRenderer;

SpriteFader::SpriteFader()
{
    m_State = kIdle;
    m_Color = GameConfig::GetStatics().colorWhite;
}

void SpriteFader::Init()
{
    m_Renderers = GetComponentsInChildren<SpriteRenderer>(true);
    Hide();
}

void SpriteFader::Hide()
{
    for (int32_t i = 0; i < m_Renderers->GetLength(); ++i)
        m_Renderers[i]->set_enabled(false);
    m_State = kIdle;
}

void SpriteFader::Begin()
{
    m_Index = 0;
    m_Timer = 0;
    m_State = kAppearing;
    m_Alpha = 0;
    for (int32_t i = 0; i < m_Renderers->GetLength(); ++i) {
        m_Renderers[i]->set_enabled(true);
        Give(m_Renderers[i], 0);
    }
}

void SpriteFader::Give(Ref<SpriteRenderer> renderer, float alpha)
{
    m_Alpha = alpha;
    renderer->set_color(Color(m_Color.r, m_Color.g, m_Color.b, alpha));
}

void SpriteFader::Update(float dt)
{
    m_Timer += dt;
    while (m_State == kAppearing && m_Index < m_Renderers->GetLength()) {
        if (m_Timer < kAppearTime) {
            Give(m_Renderers[m_Index], m_Timer / kAppearTime);
            return;
        }
        Give(m_Renderers[m_Index], 1);
        ++m_Index;
        const float rest = m_Timer - kAppearTime;
        if (m_Index < m_Renderers->GetLength()) {
            m_Timer = 0;
        } else {
            m_Timer = -kPause;
            m_State = kFadingOut;
        }
        if (rest <= kStill)
            return;
        m_Timer += rest;
    }
    if (m_State != kFadingOut || m_Timer < 0)
        return;
    if (m_Timer < kFadeTime) {
        for (int32_t i = 0; i < m_Renderers->GetLength(); ++i)
            Give(m_Renderers[i], 1 - m_Timer / kFadeTime);
        return;
    }
    for (int32_t i = 0; i < m_Renderers->GetLength(); ++i)
        m_Renderers[i]->set_enabled(false);
    m_State = kIdle;
}

} // namespace Game

using Game::SpriteFader;

TARNIC_DEFINE_CLASS(Game::SpriteFader, "Game", "SpriteFader", [](TarnicClassBuilder& b) {
    b.Field("renderers", &SpriteFader::m_Renderers);
    b.Field("timer", &SpriteFader::m_Timer);
    b.Field("state", &SpriteFader::m_State);
    b.Field("index", &SpriteFader::m_Index);
    b.Field("color", &SpriteFader::m_Color);
    b.Field("alpha", &SpriteFader::m_Alpha);
    TarnicAddConstructor<SpriteFader>(b);
    TARNIC_METHOD(b, SpriteFader, Init);
    TARNIC_METHOD(b, SpriteFader, Hide);
    TARNIC_METHOD(b, SpriteFader, Begin);
})
