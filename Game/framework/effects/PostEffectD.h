// Game.PostEffectD: a ripple from a screen point: its strength eases in over 0.1 s and
// out over the given duration.
#pragma once

#include "Game/framework/effects/PostEffect.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/math/Vector4.h"

namespace Game {

class PostEffectD : public PostEffect
{
    TARNIC_CLASS_WITH_CTORS(PostEffectD, PostEffect)

    static constexpr float kRiseTime = 0.1f;

    PostEffectD();

    void Init();
    void Begin(VorlaEngine::Vector3 point, float duration);
    // A still ripple: no animation, the enabled state is left as it is.
    void Set(VorlaEngine::Vector3 point, float value, float amplitude);
    // Called by the in-game control with the frame time (not the engine's frame message).
    void Update(float dt);
    void Stop();
    void OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination);

    float m_Value;
    float m_Timer;
    float m_Duration;
    int32_t m_Phase;
    VorlaEngine::Vector4 m_Amplitude;

private:
    void SetCenter(VorlaEngine::Vector3 point);
    void PushStrength();
};

} // namespace Game
