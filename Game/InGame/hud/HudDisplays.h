// The HUD's combo number (Game.InGame.SpriteTextDisplay), power gauge (Game.InGame.HudGauge)
// and boss gauge (Game.InGame.HudMeter) as stand-ins: each keeps what the HUD gives it and
// answers its queries from that, drawing nothing. Their displays come with the issue of the
// energy gauges, boss gauge and combo number (228), which replaces this file; the operations
// keep the names and arguments the HUD calls.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game::InGame {

class SpriteTextDisplay : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(SpriteTextDisplay, VorlaEngine::ScriptBehaviour)

    SpriteTextDisplay() : m_Counting(false), m_Value(0), m_Shown(0), m_Color(1, 1, 1, 1) {}

    void Init() { Reset(); }
    void Reset();
    void SetValue(int32_t n);
    void StartCountdown();
    void StopCountdown() { m_Counting = false; }
    // The count-down comes with the display's issue.
    void Update(bool active, float dt);
    VorlaEngine::Color GetColor() { return m_Color; }
    void SetColor(float r, float g, float b, float a) { m_Color = VorlaEngine::Color(r, g, b, a); }

    bool m_Counting;
    float m_Value;
    int32_t m_Shown;
    VorlaEngine::Color m_Color;
};

class HudGauge : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(HudGauge, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kFullLevel = 5;

    HudGauge() : m_Level(-1), m_TargetFill(0), m_Special(false) {}

    void Init() { Reset(); }
    void Reset();
    void Update(float dt);
    void SetLevel(int32_t level, bool special, float fill);
    bool get_IsFull() { return m_Level == kFullLevel; }

    int32_t m_Level;
    float m_TargetFill;
    bool m_Special;
};

class HudMeter : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(HudMeter, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kHidden = 0;
    static constexpr int32_t kOpening = 1;
    static constexpr int32_t kShown = 3;
    static constexpr int32_t kClosing = 4;

    HudMeter() : m_Value(1), m_State(kHidden), m_Timer(0), m_Total(0), m_Current(0) {}

    void Init() { Reset(false); }
    void Reset(bool show);
    // The stand-in opens and closes at once (shown or hidden) from the time given.
    void Show(float time);
    void Hide(float time);
    void Update(float dt);
    bool IsVisible() { return m_State != kHidden; }
    bool IsShown() { return m_State == kShown; }
    void SetValue(float v) { m_Value = v; }
    float GetValue() { return m_Value; }
    void SetStageMarks(Ref<Array<int32_t>> stageHitPoints, int32_t total, int32_t current);

    float m_Value;
    int32_t m_State;
    float m_Timer;
    Ref<Array<int32_t>> m_StageHitPoints;
    int32_t m_Total;
    int32_t m_Current;
};

} // namespace Game::InGame
