// The HUD's energy gauge, boss meter and combo number on live scene objects, driven through
// the hub's frame at the fixed step as the HUD drives them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/InGame/hud/tests/HudFixture.h"
#include "Runtime/testing/LogCapture.h"

namespace {

using Game::InGame::HudGauge;
using Game::InGame::HudMeter;
using Game::InGame::InGameSystem;
using Game::InGame::OrbitRing;
using Game::InGame::SpriteTextDisplay;
using VorlaEngine::Vector3;

using HudDisplays = HudTests::HudScene;

} // namespace

TEST_F(HudDisplays, TheEnergyGaugeJumpsOnANewLevelEasesARisingFillAndLeavesAFallingOne)
{
    Ref<HudGauge> gauge = m_Hud->m_PowerGauge;
    ASSERT_TRUE(gauge->m_Initialised);
    EXPECT_EQ(0, gauge->m_Level);

    // A new level redraws at once with its fill.
    m_Hud->SetPowerLevel(2, false, 0.3f);
    EXPECT_FLOAT_EQ(0.3f, gauge->m_Fill);
    EXPECT_FLOAT_EQ(0.46f, gauge->get_Value());

    // The same level only moves the target; the frames ease the bar up to it.
    m_Hud->SetPowerLevel(2, false, 0.8f);
    EXPECT_FLOAT_EQ(0.3f, gauge->m_Fill);
    EXPECT_FLOAT_EQ(0.8f, gauge->m_TargetFill);
    Frames(3);
    EXPECT_GT(gauge->m_Fill, 0.3f);
    EXPECT_LT(gauge->m_Fill, 0.8f);
    Frames(60);
    EXPECT_NEAR(0.8f, gauge->m_Fill, 1e-3f);
    const float risen = gauge->get_Value();
    EXPECT_NEAR(0.56f, risen, 1e-3f);

    // A fill falling within the level is not redrawn.
    m_Hud->SetPowerLevel(2, false, 0.5f);
    Frames(60);
    EXPECT_NEAR(0.5f, gauge->m_Fill, 1e-3f);
    EXPECT_EQ(risen, gauge->get_Value());
}

TEST_F(HudDisplays, LevelFiveTurnsOnTheFullLookAndTheOrbitRingsAndALowerLevelTurnsThemOff)
{
    Ref<HudGauge> gauge = m_Hud->m_PowerGauge;
    m_Hud->SetPowerLevel(5, false, 0);
    EXPECT_TRUE(m_Hud->IsPowerGaugeFull());
    EXPECT_TRUE(gauge->m_MaxRendererA->get_enabled());
    EXPECT_TRUE(gauge->m_MaxRendererB->get_enabled());
    EXPECT_FALSE(gauge->m_BarRenderers[1]->get_enabled());
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(gauge->m_GlowRenderers[i]->get_enabled());
        EXPECT_TRUE(gauge->m_OrbitRings[i]->m_Spinning);
    }
    Frames(10);
    EXPECT_GT(gauge->m_SpriteGauge->get_Progress(), 0.0f);
    EXPECT_GT(gauge->m_Scroll, 0.9f) << "the glow scrolls down from 1";

    m_Hud->SetPowerLevel(3, false, 0.5f);
    EXPECT_FALSE(m_Hud->IsPowerGaugeFull());
    EXPECT_FALSE(gauge->m_MaxRendererA->get_enabled());
    EXPECT_TRUE(gauge->m_BarRenderers[1]->get_enabled());
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(gauge->m_GlowRenderers[i]->get_enabled());
        EXPECT_FALSE(gauge->m_OrbitRings[i]->m_Spinning);
    }

    // The bomb look on the drivers, until the refresh puts them back on the level.
    m_Hud->SetPowerLevel(4, true, 0);
    EXPECT_TRUE(gauge->m_Drivers[0]->m_Special);
    m_Hud->RefreshPowerGauge();
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(gauge->m_Drivers[i]->m_Special);
}

TEST_F(HudDisplays, TheReducedDisplayResetsTheOrbitRingsHidden)
{
    Ref<HudGauge> gauge = m_Hud->m_PowerGauge;
    for (bool reduced : {true, false}) {
        SCOPED_TRACE(reduced);
        InGameSystem::GetStatics().control->lowQuality = reduced;
        m_Hud->Refresh();
        for (int32_t i = 0; i < 2; ++i) {
            Ref<OrbitRing> ring = gauge->m_OrbitRings[i];
            EXPECT_EQ(!reduced, ring->m_Visible);
            EXPECT_EQ(!reduced, ring->get_gameObject()->get_activeSelf());
        }
    }
}

TEST_F(HudDisplays, TheBossMeterWaitsClosedOpensFillsAndClosesOverItsStates)
{
    Ref<HudMeter> meter = m_Hud->m_BossGauge;
    ASSERT_TRUE(meter->m_Ready);
    EXPECT_FLOAT_EQ(100.0f, meter->m_BarWidth);
    EXPECT_FALSE(meter->get_gameObject()->get_activeSelf());

    // A negative start time: active but closed for 0.3 s.
    m_Hud->SetBossGaugeShown(true, -0.3f);
    EXPECT_TRUE(meter->get_gameObject()->get_activeSelf());
    Frames(17);
    EXPECT_EQ(HudMeter::kOpening, meter->m_State);
    EXPECT_EQ(0.0f, meter->m_Range.y - meter->m_Range.x) << "still closed";
    Frames(2);
    EXPECT_GT(meter->m_Range.y - meter->m_Range.x, 0.0f);

    // One update of 1.2 s runs the 0.5 s opening and 0.7 s of the fill.
    meter->Show(0);
    meter->Update(1.2f);
    EXPECT_EQ(HudMeter::kFilling, meter->m_State);
    EXPECT_NEAR(0.7f, meter->m_Timer, 1e-5f);
    EXPECT_FLOAT_EQ(0.0f, meter->m_Range.x);
    EXPECT_FLOAT_EQ(100.0f, meter->m_Range.y);
    // The frames' depth scale stays the reset's 0.
    EXPECT_EQ(Vector3(1, 1, 0), meter->m_FrameA->get_localScale());
    EXPECT_NEAR(-31.0f, meter->m_EdgeA->get_localPosition().y, 1e-4f);
    Frames(20);
    EXPECT_TRUE(m_Hud->IsBossGaugeReady());

    // Closing: 0.4 s, then hidden and inactive.
    m_Hud->SetBossGaugeShown(false, 0);
    Frames(12);
    EXPECT_EQ(HudMeter::kClosing, meter->m_State);
    EXPECT_EQ(0.0f, meter->m_Sprites[0]->get_transform()->get_localScale().x) << "the first sprite goes first";
    Frames(13);
    EXPECT_FALSE(m_Hud->IsBossGaugeShown());
    EXPECT_FALSE(meter->get_gameObject()->get_activeSelf());
}

TEST_F(HudDisplays, BossDividersMarkTheSumsOfTheLastPartsAtMostFiveAndFullHeightInTheMiddle)
{
    Ref<HudMeter> meter = m_Hud->m_BossGauge;
    struct Case
    {
        std::vector<int32_t> parts;
        int32_t total;
        int32_t limit;
        std::vector<float> fractions; // of the dividers, in order
    };
    const Case cases[] = {
        {{10, 30, 30, 40}, 110, 1000, {40.0f / 110, 70.0f / 110, 100.0f / 110}},
        {{10, 30, 30, 40}, 110, 60, {40.0f / 110}},
        {{100}, 100, 1000, {}},
        {{20, 80}, 0, 1000, {}},
        {{10, 10, 10, 10, 10, 10, 10}, 70, 1000, {1.0f / 7, 2.0f / 7, 3.0f / 7, 4.0f / 7, 5.0f / 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parts.size());
        Ref<Array<int32_t>> parts = Array<int32_t>::New(static_cast<int32_t>(c.parts.size()));
        for (size_t i = 0; i < c.parts.size(); ++i)
            parts[static_cast<int32_t>(i)] = c.parts[i];
        m_Hud->SetBossStageMarks(parts, c.total, c.limit);
        ASSERT_EQ(static_cast<int32_t>(c.fractions.size()), meter->m_ActiveMarkers);
        EXPECT_EQ(1.0f, meter->GetValue());
        for (size_t j = 0; j < c.fractions.size(); ++j) {
            const float g = c.fractions[j];
            EXPECT_NEAR(100 * g - 50, meter->m_MarkerX[static_cast<int32_t>(j)], 1e-4f);
            EXPECT_EQ(g >= 0.28f && g <= 0.72f ? 1.0f : 0.54f, meter->m_MarkerHeight[static_cast<int32_t>(j)]);
        }
    }
    // The dividers appear with the opening and grow with the fill.
    m_Hud->SetBossGaugeShown(true, 0);
    Frames(31);
    for (int32_t i = 0; i < HudMeter::kMaxDividers; ++i)
        EXPECT_TRUE(meter->m_MarkerLines[i]->get_enabled());
    Frames(70);
    EXPECT_TRUE(meter->IsShown());
    EXPECT_NEAR(meter->m_MarkerHeight[2], meter->m_MarkerLineTransforms[2]->get_localScale().y, 1e-5f);
}

TEST_F(HudDisplays, TheComboNumberShowsAtMost999AndCountsDownToZeroByItself)
{
    Ref<SpriteTextDisplay> combo = m_Hud->m_ComboDisplay;
    Ref<Game::InGame::ScoreCounter> score = InGameSystem::GetStatics().score;
    combo->SetValue(1234);
    EXPECT_EQ(999, combo->m_Text->GetValue());
    EXPECT_EQ(1234, combo->m_Shown);

    // Without the countdown, or while the HUD is in a mode, nothing changes.
    combo->SetValue(3);
    combo->Update(true, 0.05f);
    combo->StartCountdown();
    combo->Update(false, 0.05f);
    EXPECT_EQ(3, combo->m_Shown);
    EXPECT_EQ(3.0f, combo->m_Value);

    // At 10 a second from 3: 2, then 1, then 0 once more than 0.2 s have passed.
    InGameSystem::GetStatics().settings->comboCountRate = 10;
    score->SetCombo(3);
    const int32_t expected[] = {2, 2, 1, 1, 0};
    for (int32_t shown : expected) {
        combo->Update(true, 0.05f);
        EXPECT_EQ(shown, combo->m_Text->GetValue());
        EXPECT_EQ(shown, score->get_Combo());
    }
    EXPECT_FALSE(combo->m_Counting) << "it stops by itself";

    // Through the HUD: the count-down from the combo stops at 0.
    score->SetCombo(5);
    combo->StartCountdown();
    Frames(10);
    EXPECT_EQ(0, score->get_Combo());
    EXPECT_FALSE(combo->m_Counting);
    EXPECT_EQ(0, combo->m_Text->GetValue());
}

TEST_F(HudDisplays, DisplaysAuthoredWithoutTheirPiecesAreLoggedAndKeepOnlyTheirState)
{
    Ref<VorlaEngine::GameObject> object = NewObject("Bare");
    Ref<HudGauge> gauge = AddScript<HudGauge>(object);
    Ref<HudMeter> meter = AddScript<HudMeter>(object);
    LogCapture log;
    gauge->Init();
    meter->Init();
    EXPECT_TRUE(log.Contains("HudGauge: two bar renderers, drivers, orbit rings and glow renderers"));
    EXPECT_TRUE(log.Contains("HudMeter: the bar, both marker and tint roots"));
    EXPECT_FALSE(gauge->m_Initialised);
    EXPECT_FALSE(meter->m_Ready);

    gauge->SetLevel(5, false, 0);
    gauge->Update(HudTests::kTick);
    EXPECT_TRUE(gauge->get_IsFull());
    meter->Show(0);
    meter->Update(2.0f);
    EXPECT_TRUE(meter->IsShown());
    meter->SetDividers(Array<int32_t>::New(3), 10, 100);
    EXPECT_EQ(0, meter->m_ActiveMarkers);
    meter->Hide(0);
    meter->Update(0.5f);
    EXPECT_FALSE(meter->IsVisible());
    meter->m_PropertyBlock->DestroyBlock();
}
