// Game.InGame.SpriteTextDisplay: the HUD's combo number over a SpriteText (shown clamped to
// 0-999). Once the HUD starts its countdown the value runs down at the settings' combo count
// rate, written back to the score counter's combo each frame, until it falls below 1 and the
// countdown stops by itself at 0. Main thread only; driven by the HUD.
// Game.InGame.EmptyBehaviour: a component with nothing of its own, a marker for content.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Transform;
} // namespace VorlaEngine

namespace Game {
class SpriteText;
} // namespace Game

namespace Game::InGame {

class SpriteTextDisplay final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(SpriteTextDisplay, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kMaxShown = 999;

    SpriteTextDisplay();

    void Init();
    void Reset();
    void SetValue(int32_t n);
    void StartCountdown();
    void StopCountdown() { m_Counting = false; }
    // Called by the HUD with its normal-mode condition and the frame time; kept out of the
    // class record so that the engine does not take it for the frame message.
    void Update(bool active, float dt);
    // Moves the display down from its base position by y.
    void SetDrop(float y);
    VorlaEngine::Color GetColor();
    void SetColor(float r, float g, float b, float a);

    Ref<Game::SpriteText> m_Text;
    Ref<VorlaEngine::Transform> m_DisplayTransform;
    VorlaEngine::Vector3 m_BasePosition;
    VorlaEngine::Vector3 m_CurrentPosition;
    bool m_Counting;
    float m_Value;
    int32_t m_Shown;

private:
    void Show(int32_t n);
};

class EmptyBehaviour final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EmptyBehaviour, VorlaEngine::ScriptBehaviour)

    EmptyBehaviour() = default;
};

} // namespace Game::InGame
