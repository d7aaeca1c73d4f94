// Game.SpriteFlipbook: plays a list of sprites on its object's sprite renderer, each for a
// number of display frames of the application's target frame rate. Its owner advances it
// with the frame time and reads back whether it still plays.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Sprite;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game {

class SpriteFlipbook : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(SpriteFlipbook, VorlaEngine::ScriptBehaviour)

    SpriteFlipbook();

    void Init();
    // The first sprite shows at the next Update.
    void Play();
    void Stop() { m_Playing = false; }
    // Called by the owner each frame; left out of the class record so that the engine does
    // not take it for the frame message, which has no parameters.
    bool Update(float dt);
    int32_t GetFramesPerSprite() const { return m_FramesPerSprite; }
    void SetFramesPerSprite(int32_t frames);
    Ref<VorlaEngine::Sprite> GetFirstSprite();
    bool IsPlaying() const { return m_Playing; }
    int32_t GetCount() const { return m_Count; }
    int32_t GetIndex() const { return m_Index; }
    Ref<VorlaEngine::SpriteRenderer> GetRenderer() const { return m_Renderer; }

    bool m_Loop;
    int32_t m_FramesPerSprite;
    Ref<Array<Ref<VorlaEngine::Sprite>>> m_Sprites;
    bool m_Playing;
    Ref<VorlaEngine::SpriteRenderer> m_Renderer;
    int32_t m_Count;
    int32_t m_Index;
    float m_Timer;
    float m_SpriteDuration;
    float m_FrameTime;
};

} // namespace Game
