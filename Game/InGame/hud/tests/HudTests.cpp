// The in-game HUD on live scene objects, driven through the hub's frame at the fixed step:
// the combo gauge, the mode bits' colours and reveal groups, the HUD shake, the power
// level split, the pause display, the lives flash and the reset of a new stage.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/InGame/hud/tests/HudFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Color32.h"

TARNIC_DEFINE_CLASS(HudTests::DisplayProbe, "HudTests", "DisplayProbe",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<HudTests::DisplayProbe>(b); })

namespace {

using Game::InGame::InGameHud;
using Game::InGame::InGameSystem;
using Game::InGame::RotatingGaugeRing;
using Game::InGame::SpriteRevealGroup;
using HudTests::HudScene;
using VorlaEngine::Color;
using VorlaEngine::Color32;
using VorlaEngine::Vector3;

Color32 Bytes(Color c)
{
    return Color32::op_Implicit(c);
}

void ExpectBytes(Color expected, Color actual, const char* what)
{
    const Color32 e = Bytes(expected), a = Bytes(actual);
    EXPECT_EQ(e.r, a.r) << what;
    EXPECT_EQ(e.g, a.g) << what;
    EXPECT_EQ(e.b, a.b) << what;
    EXPECT_EQ(e.a, a.a) << what;
}

using Hud = HudScene;

} // namespace

TEST_F(Hud, ComboGaugeFillsPerHitDrainsToExactlyZeroOnceAndStandsStillWhileAModeBitIsSet)
{
    Ref<Game::InGame::ScoreCounter> score = InGameSystem::GetStatics().score;
    Ref<Game::InGame::SpriteTextDisplay> combo = m_Hud->m_ComboDisplay;
    m_Hud->AddComboHit();
    EXPECT_EQ(1, score->get_Combo());
    EXPECT_FLOAT_EQ(0.4f, m_Hud->m_ComboGauge);

    // A hit or a frame while a mode bit is set changes neither combo nor gauge.
    m_Hud->SetModeFlag(false, 4);
    m_Hud->SetGaugeValue();
    Frames(10);
    EXPECT_EQ(1, score->get_Combo());
    EXPECT_FLOAT_EQ(0.4f, m_Hud->m_ComboGauge);
    EXPECT_FALSE(m_Hud->IsNormalMode());
    m_Hud->SetModeFlag(true, 4);
    // A combo whose count-down outlasts the frame it starts in.
    score->SetCombo(40);

    // Back in normal mode it drains 1 a second and reaches exactly 0 once, starting the
    // combo's count-down in that frame.
    Frames(12);
    EXPECT_NEAR(0.4f - 12 * HudTests::kTick, m_Hud->m_ComboGauge, 1e-5f);
    EXPECT_FALSE(combo->m_Counting);
    int frames = 0;
    while (m_Hud->m_ComboGauge > 0 && frames < 100) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(12, frames);
    EXPECT_EQ(0.0f, m_Hud->m_ComboGauge);
    EXPECT_TRUE(combo->m_Counting);
    combo->m_Counting = false;
    Frames(30);
    EXPECT_FALSE(combo->m_Counting) << "the count-down starts once";
    EXPECT_EQ(0.0f, m_Hud->m_ComboGauge);

    // Hits stop the count-down and fill up to the settings' maximum, exactly.
    score->SetCombo(1);
    combo->StartCountdown();
    for (int i = 0; i < 6; ++i)
        m_Hud->AddComboHit();
    EXPECT_FALSE(combo->m_Counting);
    EXPECT_TRUE(m_Hud->IsComboGaugeFull());
    EXPECT_EQ(7, score->get_Combo());
    m_Hud->ResetComboGauge();
    EXPECT_EQ(0.0f, m_Hud->m_ComboGauge);
    ExpectBytes(InGameHud::GetStatics().GaugeColor, m_Hud->m_GaugeTint, "reset colour");
}

TEST_F(Hud, ModeBitsColourTheGaugeAndTheComboAndRevealOrFadeEveryGroup)
{
    const InGameHud::Statics& s = InGameHud::GetStatics();
    const Color white(1, 1, 1, 1);
    struct Step
    {
        bool clear;
        int32_t bit;
        int32_t flags;
        Color gauge;
        Color combo;
        int32_t groupState;
    };
    const Step steps[] = {
        // The player manager's firing bit, through the name it calls.
        {false, 4, 4, s.GaugeModeColor, s.ComboAltColor, SpriteRevealGroup::kHidden},
        {false, 2, 6, s.GaugeModeColor, s.ComboModeColor, SpriteRevealGroup::kRevealing},
        {true, 2, 4, s.GaugeColor, s.ComboAltColor, SpriteRevealGroup::kFadingOut},
        {true, 4, 0, s.GaugeColor, white, SpriteRevealGroup::kFadingOut},
    };
    ASSERT_EQ(2, m_Hud->m_RevealGroupCount) << "the inactive group is found too";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.flags);
        m_Hud->SetStateFlag(step.clear, step.bit);
        EXPECT_EQ(step.flags, m_Hud->m_ModeFlags);
        ExpectBytes(step.gauge, m_Hud->m_GaugeTint, "gauge");
        ExpectBytes(step.combo, m_Hud->m_ComboDisplay->GetColor(), "combo");
        for (const Ref<SpriteRevealGroup>& group : m_Groups)
            EXPECT_EQ(step.groupState, group->m_State);
    }
    // The fade ends hidden after 0.2 s of frames.
    Frames(13);
    for (const Ref<SpriteRevealGroup>& group : m_Groups) {
        EXPECT_EQ(SpriteRevealGroup::kHidden, group->m_State);
        for (int32_t i = 0; i < group->m_Renderers->get_Length(); ++i)
            EXPECT_FALSE(group->m_Renderers[i]->get_enabled());
    }
}

TEST_F(Hud, ShakeMovesEveryTargetWithinItsRadiusRestsWhilePausedAndEndsAtTheOrigin)
{
    // Through the controller's shake with the HUD; too short a shake starts nothing.
    for (float duration : {0.00001f, 0.0f, -1.0f}) {
        InGameSystem::GetStatics().control->Shake(true, duration, 5);
        EXPECT_FALSE(m_Hud->m_IsShaking) << duration;
    }
    InGameSystem::GetStatics().control->Shake(false, 1, 5);
    EXPECT_FALSE(m_Hud->m_IsShaking) << "a shake without the HUD";

    InGameSystem::GetStatics().control->Shake(true, 0.1f, 5);
    Frames(1);
    for (int32_t i = 0; i < 3; ++i) {
        const Vector3 p = m_Hud->m_ShakeTargets[i]->get_localPosition();
        EXPECT_LE(std::sqrt(p.x * p.x + p.y * p.y), 5.0f);
        EXPECT_EQ(0.0f, p.z);
        EXPECT_NE(Vector3(0, 0, 0), p) << i;
    }
    EXPECT_NE(m_Hud->m_ShakeTargets[0]->get_localPosition(), m_Hud->m_ShakeTargets[1]->get_localPosition())
        << "each target its own point";

    const float left = m_Hud->m_ShakeTime;
    Frames(5, true);
    EXPECT_EQ(left, m_Hud->m_ShakeTime) << "paused, the time stands";
    EXPECT_TRUE(m_Hud->m_IsShaking);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3(0, 0, 0), m_Hud->m_ShakeTargets[i]->get_localPosition());

    Frames(6);
    EXPECT_FALSE(m_Hud->m_IsShaking);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3(0, 0, 0), m_Hud->m_ShakeTargets[i]->get_localPosition());
}

TEST_F(Hud, PowerValuesSplitIntoLevelsOfOneFifth)
{
    struct Case
    {
        float value;
        int32_t level;
        float fraction;
        bool full;
    };
    const Case cases[] = {
        {0.5f, 2, 0.1f, false}, {0.0f, 0, 0.0f, false}, {0.95f, 4, 0.15f, false}, {1.05f, 5, 0.05f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_Hud->SetPowerValue(true, c.value);
        EXPECT_EQ(c.level, m_Hud->m_PowerGauge->m_Level);
        EXPECT_NEAR(c.fraction, m_Hud->m_PowerGauge->m_TargetFill, 1e-5f);
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_TRUE(m_Hud->m_PowerGauge->m_Drivers[i]->m_Special) << "the bomb look reaches the drivers";
        EXPECT_EQ(c.full, m_Hud->IsPowerGaugeFull());
    }
    m_Hud->ResetPowerGauge();
    EXPECT_EQ(0, m_Hud->m_PowerGauge->m_Level);
}

TEST_F(Hud, PauseSpawnsTheMenuOnceAndAResumeReleasesItOnce)
{
    Ref<Game::InGame::DisplayPool> displays = InGameSystem::GetStatics().displayPool;
    m_Hud->ShowPause();
    m_Hud->ShowPause();
    EXPECT_EQ(1, displays->ActiveCountInRow(InGameHud::kPauseMenu));
    EXPECT_TRUE(m_Ring->m_IsPaused);
    EXPECT_TRUE(m_Hud->HidePause(true));
    EXPECT_EQ(0, displays->ActiveCountInRow(InGameHud::kPauseMenu));
    EXPECT_EQ(1, displays->ActiveCountInRow(InGameHud::kResumeCountdown));
    EXPECT_FALSE(m_Ring->m_IsPaused);
    EXPECT_FALSE(m_Hud->HidePause(true));
    EXPECT_EQ(1, displays->ActiveCountInRow(InGameHud::kResumeCountdown)) << "no second countdown";
    // Without the countdown, only the menu goes.
    m_Hud->ShowPause();
    EXPECT_TRUE(m_Hud->HidePause(false));
    EXPECT_EQ(1, displays->ActiveCountInRow(InGameHud::kResumeCountdown));
}

TEST_F(Hud, TheLivesTextFlashesTwoPulsesAfterTheRampAndEndsWhite)
{
    Ref<Game::SpriteText> lives = m_Hud->m_LivesText;
    m_Hud->StartLivesFlash();
    // No ramp effect runs: straight to the hold.
    Frames(1);
    EXPECT_EQ(2, m_Hud->m_FlashState);
    Frames(12);
    EXPECT_EQ(3, m_Hud->m_FlashState);
    float reddest = 1;
    int frames = 0;
    while (m_Hud->m_FlashState == 3 && frames < 200) {
        Frames(1);
        ++frames;
        reddest = std::min(reddest, lives->GetColor().g);
    }
    EXPECT_NEAR(2.0f / 1.3f / HudTests::kTick, frames, 1.5f);
    EXPECT_LT(reddest, 0.05f) << "the pulse reaches the flash colour";
    EXPECT_EQ(Color(1, 1, 1, 1), lives->GetColor());
    EXPECT_EQ(0, m_Hud->m_FlashState);
}

TEST_F(Hud, RefreshBringsEveryPieceBackForANewStage)
{
    InGameSystem::GetStatics().score->AddScore(1234);
    m_Hud->AddComboHit();
    m_Hud->SetModeFlag(false, 2);
    m_Hud->Shake(1, 5);
    m_Hud->StartLivesFlash();
    m_Hud->SetBossGaugeShown(true, 0);
    m_Hud->ShowPause();
    Frames(3);
    EXPECT_EQ(1234, m_Hud->m_ScoreText->GetValue());
    EXPECT_EQ(1234, m_Hud->m_BestText->GetValue()) << "the best follows the score";

    InGameSystem::GetStatics().score->Reset();
    m_Hud->Refresh();
    EXPECT_EQ(0, m_Hud->m_ScoreText->GetValue());
    EXPECT_EQ(0.0f, m_Hud->m_ComboGauge);
    EXPECT_EQ(0, m_Hud->m_ModeFlags);
    EXPECT_FALSE(m_Hud->m_IsShaking);
    EXPECT_EQ(0, m_Hud->m_FlashState);
    EXPECT_FALSE(m_Hud->IsBossGaugeShown());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3(0, 0, 0), m_Hud->m_ShakeTargets[i]->get_localPosition());
    for (const Ref<SpriteRevealGroup>& group : m_Groups)
        EXPECT_EQ(SpriteRevealGroup::kHidden, group->m_State);
    // The ring back on its playing pair, the paused pair hidden, the pointer home.
    EXPECT_EQ(RotatingGaugeRing::kIdle, m_Ring->m_State);
    EXPECT_EQ(m_Ring->m_PlayingSet.Get(), m_Ring->m_Current.Get());
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(m_Ring->m_PlayingSet[i]->m_Parts[0]->get_enabled());
        EXPECT_FALSE(m_Ring->m_PausedSet[i]->m_Parts[0]->get_enabled());
    }
    EXPECT_EQ(0.0f, m_Ring->m_Pointer->get_localEulerAngles().z);
}

TEST_F(Hud, TheBossGaugeOpensAndClosesOnlyOnAChangeOfState)
{
    Ref<Game::InGame::HudMeter> meter = m_Hud->m_BossGauge;
    m_Hud->SetBossGaugeShown(false, 0.5f);
    EXPECT_EQ(0.0f, meter->m_Timer) << "already hidden";
    m_Hud->SetBossGaugeShown(true, -0.3f);
    EXPECT_TRUE(m_Hud->IsBossGaugeShown());
    EXPECT_FLOAT_EQ(-0.3f, meter->m_Timer);
    m_Hud->SetBossGaugeShown(true, 2);
    EXPECT_FLOAT_EQ(-0.3f, meter->m_Timer) << "already shown";
    m_Hud->SetBossGaugeValue(0.25f);
    EXPECT_EQ(0.25f, meter->GetValue());
}
