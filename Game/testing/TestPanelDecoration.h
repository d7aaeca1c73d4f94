// A panel decoration standing in for the panel shader component in game tests: it keeps
// what it was set up with, its alpha, whether the in-game form showed it, and the scroll
// time it was given.
#pragma once

#include "Game/ui/common/IPanelDecoration.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace GameTests {

class TestPanelDecoration : public VorlaEngine::ScriptBehaviour, public virtual Game::UI::IPanelDecoration
{
    TARNIC_CLASS(TestPanelDecoration, VorlaEngine::ScriptBehaviour)

public:
    void Init(float offsetA, float offsetB, float alpha) override
    {
        m_OffsetA = offsetA;
        m_OffsetB = offsetB;
        m_Alpha = alpha;
        ++m_Inits;
    }
    void SetAlpha(float alpha) override { m_Alpha = alpha; }
    void SetAlphaInGame(float alpha) override
    {
        m_Alpha = alpha;
        m_Visible = true;
    }
    float GetAlpha() override { return m_Alpha; }
    void Scroll(float deltaTime) override { m_Scrolled += deltaTime; }
    void SetVisible(bool visible) override { m_Visible = visible; }

    float m_OffsetA;
    float m_OffsetB;
    float m_Alpha;
    float m_Scrolled;
    int m_Inits;
    bool m_Visible;
};

} // namespace GameTests
