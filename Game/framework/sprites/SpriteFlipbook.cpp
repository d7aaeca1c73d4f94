#include "Game/framework/sprites/SpriteFlipbook.h"

#include "Game/framework/sprites/StillTime.h"
#include "Game/framework/time/FixedStep.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game {

using VorlaEngine::Sprite;
using VorlaEngine::SpriteRenderer;

SpriteFlipbook::SpriteFlipbook()
{
    m_FramesPerSprite = 4;
    m_FrameTime = kTick;
}

void SpriteFlipbook::Init()
{
    m_Index = 0;
    // A rate of 0 or less (no target set) keeps one tick a frame rather than a negative time.
    const int32_t rate = VorlaEngine::Application::get_targetFrameRate();
    m_FrameTime = rate > 0 ? 1.0f / static_cast<float>(rate) : kTick;
    m_SpriteDuration = m_FrameTime * static_cast<float>(m_FramesPerSprite);
    m_Count = m_Sprites->GetLength();
    m_Renderer = GetComponent<SpriteRenderer>();
}

void SpriteFlipbook::Play()
{
    m_Playing = true;
    m_Index = 0;
    m_Timer = 0;
}

bool SpriteFlipbook::Update(float dt)
{
    if (!m_Playing)
        return false;
    m_Timer -= dt;
    if (m_Timer > kStill)
        return true;
    m_Renderer->set_sprite(m_Sprites[m_Index]);
    ++m_Index;
    if (m_Index >= m_Count) {
        if (m_Loop) {
            m_Index = 0;
        } else {
            m_Index = m_Count - 1;
            m_Playing = false;
        }
    }
    m_Timer = m_SpriteDuration;
    return m_Playing;
}

void SpriteFlipbook::SetFramesPerSprite(int32_t frames)
{
    m_FramesPerSprite = frames;
    m_SpriteDuration = m_FrameTime * static_cast<float>(frames);
}

Ref<Sprite> SpriteFlipbook::GetFirstSprite()
{
    return m_Count < 1 ? Ref<Sprite>() : m_Sprites[0];
}

} // namespace Game

using Game::SpriteFlipbook;

TARNIC_DEFINE_CLASS(Game::SpriteFlipbook, "Game", "SpriteFlipbook", [](TarnicClassBuilder& b) {
    b.Field("loop", &SpriteFlipbook::m_Loop);
    b.Field("framesPerSprite", &SpriteFlipbook::m_FramesPerSprite);
    b.Field("sprites", &SpriteFlipbook::m_Sprites);
    b.Field("playing", &SpriteFlipbook::m_Playing);
    b.Field("renderer", &SpriteFlipbook::m_Renderer);
    b.Field("count", &SpriteFlipbook::m_Count);
    b.Field("index", &SpriteFlipbook::m_Index);
    b.Field("timer", &SpriteFlipbook::m_Timer);
    b.Field("spriteDuration", &SpriteFlipbook::m_SpriteDuration);
    b.Field("frameTime", &SpriteFlipbook::m_FrameTime);
    TarnicAddConstructor<SpriteFlipbook>(b);
    TARNIC_METHOD(b, SpriteFlipbook, Init);
    TARNIC_METHOD(b, SpriteFlipbook, Play);
    TARNIC_METHOD(b, SpriteFlipbook, Stop);
    TARNIC_METHOD(b, SpriteFlipbook, SetFramesPerSprite);
})
