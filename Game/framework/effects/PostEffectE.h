// Game.PostEffectE: a colour overlay with a strength value. Its material comes with the
// prefab (or is made from its shader by Init); colour and value stay as last set.
#pragma once

#include "Game/framework/effects/PostEffect.h"
#include "Scripting/VorlaEngine/math/Color.h"

namespace Game {

class PostEffectE : public PostEffect
{
    TARNIC_CLASS_WITH_CTORS(PostEffectE, PostEffect)

    PostEffectE();

    // The overlay has no timeline: unlike the timed effects it stays on when the engine
    // starts it.
    void Start() {}
    void Init();
    // Shows the defaults again; the current colour and value are kept.
    void Reset();
    VorlaEngine::Color GetColor() const { return m_CurrentColor; }
    void SetColor(VorlaEngine::Color color);
    float GetValue() const { return m_CurrentValue; }
    void SetValue(float value);
    void OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination);

    bool m_UseMaterial;
    VorlaEngine::Color m_DefaultColor;
    float m_DefaultValue;
    VorlaEngine::Color m_CurrentColor;
    float m_CurrentValue;
    int32_t m_ColorId;
    int32_t m_ValueId;
};

} // namespace Game
