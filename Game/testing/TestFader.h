// A fader standing in for the state machine's screen and property faders in game tests:
// each fade takes its duration of frame time, and it counts its fades and keeps the kind
// of the last one (1 cover, 2 reveal), its duration, the last cover's duration and the colour of the last coloured
// fade.
#pragma once

#include <cstdint>

#include "Game/framework/states/IGameState.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace GameTests {

class TestFader : public VorlaEngine::ScriptBehaviour, public virtual Game::IGameState
{
    TARNIC_CLASS(TestFader, VorlaEngine::ScriptBehaviour)

public:
    bool IsFading() override { return m_Remaining > 0.0f; }
    void Init(Ref<VorlaEngine::Transform>) override {}
    void Show() override {}
    void Hide() override {}
    void FadeOut(float duration, float r, float g, float b, float a) override
    {
        Begin(duration, 1);
        m_LastCoverDuration = duration;
        m_LastColour = VorlaEngine::Color(r, g, b, a);
    }
    void FadeIn(float duration, float r, float g, float b, float a) override
    {
        Begin(duration, 2);
        m_LastColour = VorlaEngine::Color(r, g, b, a);
    }
    void FadeIn(float duration) override { Begin(duration, 2); }
    bool Tick(float deltaTime) override
    {
        m_Remaining -= deltaTime;
        return true;
    }
    void Begin(float duration, int32_t kind)
    {
        m_Remaining = duration;
        m_LastDuration = duration;
        m_Last = kind;
        ++m_Fades;
    }

    float m_Remaining;
    int32_t m_Last; // 1 cover, 2 reveal
    int32_t m_Fades;
    float m_LastDuration;
    float m_LastCoverDuration;
    VorlaEngine::Color m_LastColour;
};

} // namespace GameTests
