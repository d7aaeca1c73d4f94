// Game.SpriteSwitcher: plays a list of sprites on its object's sprite renderer in ticks of
// 1/60 s, forwards or backwards, and may hide the renderer at the end.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Sprite;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game {

class SpriteSwitcher : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(SpriteSwitcher, VorlaEngine::ScriptBehaviour)

    SpriteSwitcher();

    void Init();
    // Nothing with fewer than two sprites; the renderer's enabled flag is left alone.
    void Play();
    void Stop();
    // Called by the owner each frame (not the engine's frame message).
    bool Update(float dt);
    void SetFrame(int32_t index);
    Ref<VorlaEngine::SpriteRenderer> GetRenderer() const { return m_Renderer; }
    int32_t GetFrame() const { return m_Frame; }
    int32_t GetCount() const { return m_Count; }
    bool IsPlaying() const { return m_Playing; }
    bool IsLoop() const { return m_Loop; }
    bool IsReady() const { return true; }

    int32_t m_Interval;
    bool m_Loop;
    bool m_HideAtEnd;
    Ref<Array<Ref<VorlaEngine::Sprite>>> m_Sprites;
    bool m_Reverse;
    bool m_Playing;
    Ref<VorlaEngine::SpriteRenderer> m_Renderer;
    int32_t m_Count;
    int32_t m_Frame;
    float m_Timer;
    float m_FrameDuration;
};

} // namespace Game
