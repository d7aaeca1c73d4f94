// Game.SpritePropertyFader: a state that fades the shader property "_VorlaFade" of an
// overlay sprite found among its children, through a property block (1 shown, 0 hidden),
// so that many sprites can share one material.
#pragma once

#include "Game/framework/states/IGameState.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class MaterialPropertyBlock;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game {

class SpritePropertyFader : public VorlaEngine::ScriptBehaviour, public virtual IGameState
{
    TARNIC_CLASS_WITH_CTORS(SpritePropertyFader, VorlaEngine::ScriptBehaviour)
    SpritePropertyFader();

    static constexpr const char* kPropertyName = "_VorlaFade";
    // Fades shorter than this count as immediate.
    static constexpr float kImmediate = 0.00001f;

    bool IsFading() override { return m_Fading; }
    void Init(Ref<VorlaEngine::Transform> parent) override;
    void Show() override;
    void Hide() override;
    void FadeOut(float duration, float r, float g, float b, float a) override;
    void FadeIn(float duration, float r, float g, float b, float a) override;
    void FadeIn(float duration) override;
    bool Tick(float deltaTime) override;
    // The property's value as last applied to the renderer.
    float GetValue() { return m_Applied; }

    int32_t m_PropertyId;
    Ref<VorlaEngine::GameObject> m_Host;
    Ref<VorlaEngine::SpriteRenderer> m_Renderer;
    Ref<VorlaEngine::MaterialPropertyBlock> m_Block;
    bool m_Fading;
    float m_From;
    float m_To;
    bool m_Shown;
    float m_Elapsed;
    float m_Duration;
    float m_Applied;

private:
    void Apply(float value);
    void StartFadeIn(float duration);
};

} // namespace Game
