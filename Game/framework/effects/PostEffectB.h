// Game.PostEffectB: an effect centred on a screen point that eases in, holds and eases out;
// a callback runs as the out phase ends.
#pragma once

#include "Game/framework/effects/PostEffect.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game {

class PostEffectB : public PostEffect
{
    TARNIC_CLASS(PostEffectB, PostEffect)

    class Callback : public System::DelegateOf<void()>
    {
        TARNIC_DELEGATE(Callback, void())
    };

    static constexpr float kPhaseTime = 0.24f;

    void Init();
    void Begin(VorlaEngine::Vector3 point);
    void End(Ref<Callback> callback, VorlaEngine::Vector3 point);
    float GetValue() const;
    void SetParams(float outValue, float inValue, float endValue);
    // Called by the in-game control with the frame time (not the engine's frame message).
    void Update(float dt);
    void Stop();
    void OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination);

    float m_OutValue;
    float m_InValue;
    int32_t m_OutValueId;
    int32_t m_InValueId;
    int32_t m_CenterId;
    int32_t m_EndValueId;
    bool m_InRunning;
    bool m_OutRunning;
    float m_InTimer;
    float m_OutTimer;
    Ref<Callback> m_Callback;

private:
    void SetCenter(VorlaEngine::Vector3 point);
};

} // namespace Game
