// A blink group standing in for the alpha pulse component in game tests: it counts its
// set-ups, starts, stops and the time it was stepped.
#pragma once

#include "Game/ui/common/IBlinkGroup.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace GameTests {

class TestBlinkGroup : public VorlaEngine::ScriptBehaviour, public virtual Game::UI::IBlinkGroup
{
    TARNIC_CLASS(TestBlinkGroup, VorlaEngine::ScriptBehaviour)

public:
    void Init() override { ++m_Inits; }
    void StartBlink() override { ++m_Starts; }
    void StopBlink() override { ++m_Stops; }
    void Update(float deltaTime) override { m_Stepped += deltaTime; }

    int m_Inits;
    int m_Starts;
    int m_Stops;
    float m_Stepped;
};

} // namespace GameTests
