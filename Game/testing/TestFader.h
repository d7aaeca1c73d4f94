// A fader standing in for the state machine's screen and property faders in game tests:
// each fade takes its duration of frame time, and it counts its fades and keeps the kind
// of the last one (1 cover, 2 reveal).
#pragma once

#include <cstdint>

#include "Game/framework/states/IGameState.h"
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
    void FadeOut(float duration, float, float, float, float) override { Begin(duration, 1); }
    void FadeIn(float duration, float, float, float, float) override { Begin(duration, 2); }
    void FadeIn(float duration) override { Begin(duration, 2); }
    bool Tick(float deltaTime) override
    {
        m_Remaining -= deltaTime;
        return true;
    }
    void Begin(float duration, int32_t kind)
    {
        m_Remaining = duration;
        m_Last = kind;
        ++m_Fades;
    }

    float m_Remaining;
    int32_t m_Last; // 1 cover, 2 reveal
    int32_t m_Fades;
};

} // namespace GameTests
