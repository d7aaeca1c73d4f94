// Game.SpriteColourFader: the game's screen fader. A state that fades the colour of an
// overlay sprite found among its children: its fade-out raises the overlay's alpha to 1
// in the given colour, its fade-ins lower it to 0.
#pragma once

#include "Game/framework/states/IGameState.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game {

class SpriteColourFader : public VorlaEngine::ScriptBehaviour, public virtual IGameState
{
    TARNIC_CLASS_WITH_CTORS(SpriteColourFader, VorlaEngine::ScriptBehaviour)
    SpriteColourFader();

    static constexpr float kImmediate = 0.00001f;

    bool IsFading() override { return m_Fading; }
    void Init(Ref<VorlaEngine::Transform> parent) override;
    void Show() override;
    void Hide() override;
    // The fifth float is ignored: the cover is opaque.
    void FadeOut(float duration, float r, float g, float b, float a) override;
    void FadeIn(float duration, float r, float g, float b, float a) override;
    void FadeIn(float duration) override;
    bool Tick(float deltaTime) override;

    Ref<VorlaEngine::GameObject> m_Host;
    Ref<VorlaEngine::SpriteRenderer> m_Renderer;
    bool m_Fading;
    VorlaEngine::Color m_From;
    VorlaEngine::Color m_To;
    float m_Elapsed;
    float m_Duration;
};

} // namespace Game
