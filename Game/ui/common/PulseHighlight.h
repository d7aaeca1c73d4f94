// Game.UI.PulseHighlight: a brightness pulse over the sprite renderers below it (inactive
// ones included). StartPulse, when not pulsing, restarts the pulse: brightness
// cos(2 pi t) * 0.35 + 0.65 at t seconds; StopPulse, when pulsing, eases the brightness back
// to 1 over 0.2 s. The brightness scales each renderer's colour as it was at the first
// start (alpha kept). Runs from the engine's frame message with the frame time.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game::UI {

class PulseHighlight : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(PulseHighlight, VorlaEngine::ScriptBehaviour)

    static constexpr float kDepth = 0.35f;
    static constexpr float kMiddle = 0.65f;
    static constexpr float kStopTime = 0.2f;

    PulseHighlight();

    void StartPulse();
    void StopPulse();
    void Update();
    void Tick(float dt);
    float GetBrightness() const { return m_Brightness; }
    bool IsPulsing() const { return m_Pulsing; }

    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_Renderers;
    Ref<Array<VorlaEngine::Color>> m_BaseColors;
    float m_Time;
    float m_Brightness;
    // The brightness StopPulse eases from.
    float m_StopFrom;
    bool m_Pulsing;
    bool m_Stopping;

private:
    void Collect();
    void Apply();
};

} // namespace Game::UI
