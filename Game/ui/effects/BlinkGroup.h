// Game.UI.BlinkGroup: a steady pulse of the alpha of the active graphics below it (found by
// Init): cos(2 pi t) x 0.35 + 0.65, from 1 down to 0.3 and back each second; StopBlink eases
// back to full alpha over 0.2 s (OutQuad). The owner calls Update every frame.
#pragma once

#include <cstdint>

#include "Game/ui/common/IBlinkGroup.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine::UI {
class Graphic;
} // namespace VorlaEngine::UI

namespace Game::UI {

class BlinkGroup : public VorlaEngine::ScriptBehaviour, public virtual IBlinkGroup
{
    TARNIC_CLASS_WITH_CTORS(BlinkGroup, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kBlinking = 0;
    static constexpr int32_t kFadingBack = 1;
    static constexpr int32_t kIdle = 2;
    static constexpr float kFadeBackSeconds = 0.2f;

    BlinkGroup();

    void Init() override;
    // Unless blinking: the cycle starts at full alpha.
    void StartBlink() override;
    // Only while blinking: eases back to full alpha from the current one.
    void StopBlink() override;
    void Update(float dt) override;
    int32_t GetState() const { return m_State; }
    float GetAlpha() const { return m_Color.a; }

    Ref<Array<Ref<VorlaEngine::UI::Graphic>>> m_Graphics;
    VorlaEngine::Color m_Color;
    float m_Time;
    int32_t m_State;
    float m_FadeFrom;

private:
    void Apply();
};

} // namespace Game::UI
