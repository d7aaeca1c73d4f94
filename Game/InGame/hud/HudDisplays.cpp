#include "Game/InGame/hud/HudDisplays.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void SpriteTextDisplay::Reset()
{
    m_Counting = false;
    m_Value = 0;
    m_Shown = 0;
    m_Color = VorlaEngine::Color(1, 1, 1, 1);
}

void SpriteTextDisplay::SetValue(int32_t n)
{
    m_Shown = n;
    m_Value = static_cast<float>(n);
}

void SpriteTextDisplay::StartCountdown()
{
    m_Counting = true;
    m_Value = static_cast<float>(m_Shown);
}

void SpriteTextDisplay::Update(bool, float) {}

void HudGauge::Reset()
{
    m_Level = 0;
    m_TargetFill = 0;
    m_Special = false;
}

void HudGauge::Update(float) {}

void HudGauge::SetLevel(int32_t level, bool special, float fill)
{
    m_TargetFill = fill;
    m_Level = level;
    m_Special = special;
}

void HudMeter::Reset(bool show)
{
    m_Value = 1;
    m_Timer = 0;
    m_State = show ? kOpening : kHidden;
}

void HudMeter::Show(float time)
{
    Reset(true);
    m_Timer = time;
    m_State = kShown;
}

void HudMeter::Hide(float time)
{
    m_Timer = time;
    m_State = kHidden;
}

void HudMeter::Update(float dt)
{
    m_Timer += dt;
}

void HudMeter::SetStageMarks(Ref<Array<int32_t>> stageHitPoints, int32_t total, int32_t current)
{
    m_StageHitPoints = stageHitPoints;
    m_Total = total;
    m_Current = current;
}

} // namespace Game::InGame

using Game::InGame::HudGauge;
using Game::InGame::HudMeter;
using Game::InGame::SpriteTextDisplay;

TARNIC_DEFINE_CLASS(Game::InGame::SpriteTextDisplay, "Game.InGame", "SpriteTextDisplay", [](TarnicClassBuilder& b) {
    b.Field("counting", &SpriteTextDisplay::m_Counting, kTarnicFieldPrivate);
    b.Field("value", &SpriteTextDisplay::m_Value, kTarnicFieldPrivate);
    b.Field("shown", &SpriteTextDisplay::m_Shown, kTarnicFieldPrivate);
    b.Field("color", &SpriteTextDisplay::m_Color, kTarnicFieldPrivate);
    TarnicAddConstructor<SpriteTextDisplay>(b);
    TARNIC_METHOD(b, SpriteTextDisplay, Init);
    TARNIC_METHOD(b, SpriteTextDisplay, Reset);
    TARNIC_METHOD(b, SpriteTextDisplay, SetValue);
    TARNIC_METHOD(b, SpriteTextDisplay, StartCountdown);
    TARNIC_METHOD(b, SpriteTextDisplay, StopCountdown);
    TARNIC_METHOD(b, SpriteTextDisplay, SetColor);
})
TARNIC_DEFINE_CLASS(Game::InGame::HudGauge, "Game.InGame", "HudGauge", [](TarnicClassBuilder& b) {
    b.Field("level", &HudGauge::m_Level, kTarnicFieldPrivate);
    b.Field("targetFill", &HudGauge::m_TargetFill, kTarnicFieldPrivate);
    b.Field("special", &HudGauge::m_Special, kTarnicFieldPrivate);
    TarnicAddConstructor<HudGauge>(b);
    TARNIC_METHOD(b, HudGauge, Init);
    TARNIC_METHOD(b, HudGauge, Reset);
    TARNIC_METHOD(b, HudGauge, SetLevel);
    TARNIC_METHOD(b, HudGauge, get_IsFull);
})
TARNIC_DEFINE_CLASS(Game::InGame::HudMeter, "Game.InGame", "HudMeter", [](TarnicClassBuilder& b) {
    b.Field("value", &HudMeter::m_Value, kTarnicFieldPrivate);
    b.Field("state", &HudMeter::m_State, kTarnicFieldPrivate);
    b.Field("timer", &HudMeter::m_Timer, kTarnicFieldPrivate);
    b.Field("stageHitPoints", &HudMeter::m_StageHitPoints, kTarnicFieldPrivate);
    b.Field("total", &HudMeter::m_Total, kTarnicFieldPrivate);
    b.Field("current", &HudMeter::m_Current, kTarnicFieldPrivate);
    TarnicAddConstructor<HudMeter>(b);
    TARNIC_METHOD(b, HudMeter, Init);
    TARNIC_METHOD(b, HudMeter, Reset);
    TARNIC_METHOD(b, HudMeter, Show);
    TARNIC_METHOD(b, HudMeter, Hide);
    TARNIC_METHOD(b, HudMeter, IsVisible);
    TARNIC_METHOD(b, HudMeter, IsShown);
    TARNIC_METHOD(b, HudMeter, SetValue);
    TARNIC_METHOD(b, HudMeter, SetStageMarks);
})
