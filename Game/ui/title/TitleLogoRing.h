// Game.UI.TitleLogoRing: the circle around the title's logo: Play pops it in over a duration
// (OutBack; 0 shows it at once), and its parts turn 10 degrees a second, even ones
// anticlockwise, odd ones clockwise, in every state. The title screen calls Update.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Transform;
} // namespace VorlaEngine

namespace Game::UI {

class TitleLogoRing : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(TitleLogoRing, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kPopping = 1;
    static constexpr int32_t kShown = 2;
    static constexpr float kTurnDegreesPerSecond = 10.0f;

    TitleLogoRing();

    void Init();
    void Play(float duration);
    void Update(float dt);
    int32_t GetState() const { return m_State; }

    Ref<Array<Ref<VorlaEngine::Transform>>> m_Parts;
    Ref<VorlaEngine::Transform> m_Transform;
    int32_t m_State;
    float m_Elapsed;
    float m_Duration;
};

} // namespace Game::UI
