// Game.InGame.SpriteRevealGroup: HUD sprites that appear one after another in a quick wipe
// (one sprite every 0.033334 s, each fading in over its slot) and fade out together over
// 0.2 s. States: 0 revealing, 1 shown, 2 fading out, 3 hidden. Driven by the HUD.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game::InGame {

class SpriteRevealGroup : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(SpriteRevealGroup, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kRevealing = 0;
    static constexpr int32_t kShown = 1;
    static constexpr int32_t kFadingOut = 2;
    static constexpr int32_t kHidden = 3;
    static constexpr float kRevealStep = 0.033334f;
    static constexpr float kFadeTime = 0.2f;

    SpriteRevealGroup();

    // Collects every child sprite renderer (inactive ones included), takes the first one's
    // colour and resets.
    void Init();
    // Every sprite hidden.
    void Reset();
    void StartReveal();
    void StartFadeOut();
    // Called by the HUD, not the engine's frame message.
    void Update(float dt);

    VorlaEngine::Color m_Color;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_Renderers;
    float m_Timer;
    int32_t m_State;
    int32_t m_Index;

private:
    void SetAlpha(int32_t index, float alpha);
    int32_t Count() const;
};

} // namespace Game::InGame
