#include "Game/framework/sprites/SpriteSwitcher.h"

#include "Game/framework/sprites/StillTime.h"
#include "Game/framework/time/FixedStep.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game {

using VorlaEngine::SpriteRenderer;

SpriteSwitcher::SpriteSwitcher()
{
    m_Interval = 1;
}

void SpriteSwitcher::Init()
{
    m_Frame = 0;
    m_FrameDuration = static_cast<float>(m_Interval) * kTick;
    m_Count = m_Sprites->GetLength();
    m_Renderer = GetComponent<SpriteRenderer>();
}

void SpriteSwitcher::Play()
{
    if (m_Count < 2)
        return;
    m_Playing = true;
    m_Frame = 0;
    m_Timer = m_FrameDuration;
    m_Renderer->set_sprite(m_Sprites[m_Reverse ? m_Count - 1 : 0]);
}

void SpriteSwitcher::Stop()
{
    m_Playing = false;
    m_Frame = 0;
    m_Renderer->set_sprite(m_Sprites[0]);
}

bool SpriteSwitcher::Update(float dt)
{
    if (!m_Playing)
        return false;
    m_Timer -= dt;
    if (m_Timer > kStill)
        return true;
    ++m_Frame;
    if (m_Frame >= m_Count) {
        if (m_Loop) {
            m_Frame = 0;
        } else {
            m_Frame = m_Count - 1;
            m_Playing = false;
            m_Renderer->set_enabled(!m_HideAtEnd);
        }
    }
    m_Renderer->set_sprite(m_Sprites[m_Reverse ? m_Count - m_Frame - 1 : m_Frame]);
    m_Timer = m_FrameDuration;
    return m_Playing;
}

void SpriteSwitcher::SetFrame(int32_t index)
{
    if (m_Count == 0)
        return;
    m_Frame = index;
    m_Renderer->set_sprite(m_Sprites[index]);
}

} // namespace Game

using Game::SpriteSwitcher;

TARNIC_DEFINE_CLASS(Game::SpriteSwitcher, "Game", "SpriteSwitcher", [](TarnicClassBuilder& b) {
    b.Field("interval", &SpriteSwitcher::m_Interval);
    b.Field("loop", &SpriteSwitcher::m_Loop);
    b.Field("hideAtEnd", &SpriteSwitcher::m_HideAtEnd);
    b.Field("sprites", &SpriteSwitcher::m_Sprites);
    b.Field("reverse", &SpriteSwitcher::m_Reverse);
    b.Field("playing", &SpriteSwitcher::m_Playing);
    b.Field("renderer", &SpriteSwitcher::m_Renderer);
    b.Field("count", &SpriteSwitcher::m_Count);
    b.Field("frame", &SpriteSwitcher::m_Frame);
    b.Field("timer", &SpriteSwitcher::m_Timer);
    b.Field("frameDuration", &SpriteSwitcher::m_FrameDuration);
    TarnicAddConstructor<SpriteSwitcher>(b);
    TARNIC_METHOD(b, SpriteSwitcher, Init);
    TARNIC_METHOD(b, SpriteSwitcher, Play);
    TARNIC_METHOD(b, SpriteSwitcher, Stop);
    TARNIC_METHOD(b, SpriteSwitcher, SetFrame);
})
