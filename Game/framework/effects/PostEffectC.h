// Game.PostEffectC: a flash at full value that holds and fades by a quadratic ease, or,
// in the held modes, stays at full until stopped.
#pragma once

#include "Game/framework/effects/PostEffect.h"
#include "Platform/tarnic/TarnicArray.h"

namespace Game {

class PostEffectC : public PostEffect
{
    TARNIC_CLASS(PostEffectC, PostEffect)

    struct Statics
    {
        Ref<Array<float>> levels; // 0.35, 0.3, 0.2
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    static constexpr float kHoldTime = 0.1f;
    static constexpr float kFadeTime = 0.3f;

    void Init();
    // Modes with bit 0 or bit 1 set hold the flash until Stop.
    void Begin(int32_t mode, int32_t level);
    float GetValue() const { return m_Value; }
    // Called by the in-game control with the frame time (not the engine's frame message).
    void Update(float dt);
    void Stop();
    void OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination);

    float m_Value;
    float m_Timer;
    int32_t m_Phase;
    int32_t m_Mode;
};

} // namespace Game
