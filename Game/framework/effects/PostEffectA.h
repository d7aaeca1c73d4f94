// Game.PostEffectA: a strength shown at once and faded to nothing over a duration.
#pragma once

#include "Game/framework/effects/PostEffect.h"

namespace Game {

class PostEffectA : public PostEffect
{
    TARNIC_CLASS_WITH_CTORS(PostEffectA, PostEffect)

    PostEffectA();

    void Init();
    void Begin(float duration, float strength);
    // Called by the in-game control with the frame time; kept out of the class record so
    // that the engine does not take it for the frame message.
    void Update(float dt);
    void Stop();
    void OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination);

    int32_t m_StrengthId;
    float m_Strength;
    float m_Elapsed;
    float m_Duration;
};

} // namespace Game
