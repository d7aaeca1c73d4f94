// The title screen found and driven by the scene loader in the player loop at the fixed step:
// the entrance's states and their end values, the touch that leaves for the menu scene, the
// title call and its counter, the letters' erase pace and the entry circle's clamp.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/framework/math/Easing.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/ui/title/tests/TitleFixture.h"
#include "Runtime/testing/LogCapture.h"

TARNIC_DEFINE_CLASS(PanelTests::PanelDriver, "PanelTests", "PanelDriver", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, PanelTests::PanelDriver, Update);
    TARNIC_METHOD(b, PanelTests::PanelDriver, LateUpdate);
})

namespace TitleTests {
namespace {

using Game::UI::TitleScreen;
using VorlaEngine::Color;
using VorlaEngine::Vector3;

constexpr float kNear = 1e-4f;

void ExpectColor(const Color& expected, const Color& actual, const char* what)
{
    EXPECT_NEAR(expected.r, actual.r, kNear) << what;
    EXPECT_NEAR(expected.g, actual.g, kNear) << what;
    EXPECT_NEAR(expected.b, actual.b, kNear) << what;
    EXPECT_NEAR(expected.a, actual.a, kNear) << what;
}

// Frames a state of `seconds` lasts at the fixed step: its elapsed time adds one step a frame
// until it reaches the length.
int FramesFor(float seconds)
{
    float elapsed = 0;
    int frames = 0;
    while (elapsed < seconds) {
        elapsed += Game::kTick;
        ++frames;
    }
    return frames;
}

class Title : public TitleScene
{
};

TEST_F(Title, TheEntrancePlaysItsStatesForTheirLengthsAndEndsWithTheCaptionsPlaying)
{
    ASSERT_TRUE(StepUntil(TitleScreen::kRings, 10));
    EXPECT_TRUE(GameManager::IsFixedStep());
    EXPECT_EQ(2, Fader(0)->m_Last) << "the set-up reveals from black";
    // State 1 ends in the frame in which a visible ring first reaches 0.96.
    int ringFrames = 0;
    while (m_Title->GetState() == TitleScreen::kRings && ringFrames < 100) {
        const float before = m_Title->m_PopTimers[0].value;
        EXPECT_LT(before, TitleScreen::kRingDoneValue);
        Step();
        ++ringFrames;
    }
    EXPECT_EQ(TitleScreen::kLineOpen, m_Title->GetState());
    EXPECT_GE(m_Title->m_PopTimers[0].value, TitleScreen::kRingDoneValue);
    // A finger down through the entrance changes nothing of it.
    FingerDown();
    const struct
    {
        int32_t state;
        float seconds;
    } states[] = {{TitleScreen::kLineOpen, TitleScreen::kLineOpenSeconds},
                  {TitleScreen::kParting, TitleScreen::kPartingSeconds},
                  {TitleScreen::kLogoIn, TitleScreen::kLogoInSeconds},
                  {TitleScreen::kLabelsIn, TitleScreen::kLabelsInSeconds}};
    for (const auto& s : states) {
        int frames = 0;
        while (m_Title->GetState() == s.state && frames < 100) {
            Step();
            ++frames;
        }
        EXPECT_EQ(FramesFor(s.seconds), frames) << "state " << s.state;
        EXPECT_EQ(s.state + 1, m_Title->GetState());
    }
    // The frame state 6 begins holds the end values of the entrance.
    const TitleScreen& t = *m_Title;
    const Color white(1, 1, 1, 1);
    ExpectColor(white, t.m_Logo->get_color(), "logo");
    const Vector3 circle = t.m_LogoCircle->get_transform()->get_localPosition();
    EXPECT_NEAR(0, circle.x, kNear);
    EXPECT_NEAR(-80, circle.y, kNear);
    EXPECT_NEAR(8.5f, t.m_FirstPortrait->get_transform()->get_localPosition().x, kNear);
    EXPECT_NEAR(72.5f, t.m_SecondPortrait->get_transform()->get_localPosition().x, kNear);
    ExpectColor(t.m_PortraitEndColor, t.m_FirstPortrait->get_color(), "first portrait");
    ExpectColor(Color(0, 0, 0, 1), t.m_VersionLabel->get_color(), "version");
    EXPECT_EQ(0, t.m_VersionLabel->get_text()->IndexOf(tarnic_string_new("Ver. 1.0.0")));
    ExpectColor(white, t.m_NoticeLabel->get_color(), "notice");
    EXPECT_TRUE(t.m_TouchCaption->IsPlaying());
    EXPECT_TRUE(t.m_AccessCaption->IsPlaying());
    EXPECT_NEAR(0, t.m_TouchCaption->m_Time, kNear);
    EXPECT_NEAR(-0.4f, t.m_AccessCaption->m_Time, kNear);
    EXPECT_TRUE(t.m_TouchCaption->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(t.m_MessageNodes[0]->get_activeSelf());
    EXPECT_FALSE(t.m_EntryRings[0]->m_Renderer->get_enabled());
    EXPECT_EQ(1, Fader(0)->m_Fades) << "no fade began during the entrance";
}

// A finger already down when the captions begin leaves at once: the touch sound, the fade to
// white over 1.5 s, and the menu scene's load in the first frame the fade no longer runs;
// leaving turns the fixed step off and moves the status bar to its layer over the screens.
TEST_F(Title, AFingerDownWhenTheCaptionsBeginLeavesForTheMenuAfterTheFade)
{
    ASSERT_TRUE(StepUntil(TitleScreen::kLabelsIn));
    FingerDown();
    ASSERT_TRUE(StepUntil(TitleScreen::kWaiting));
    EXPECT_TRUE(GameManager::IsTouching());
    Step();
    ASSERT_EQ(TitleScreen::kLeaving, m_Title->GetState()) << "the first frame of state 6 saw the finger";
    EXPECT_EQ(1, Fader(0)->m_Last) << "a cover";
    EXPECT_NEAR(TitleScreen::kLeaveFadeSeconds, Fader(0)->m_Remaining, kNear) << "begun this frame";
    int frames = 0;
    LogCapture log;
    while (m_Title->GetState() == TitleScreen::kLeaving && frames < 200) {
        EXPECT_TRUE(GameManager::GetStateResult() || m_Title->GetState() != TitleScreen::kLeaving);
        Step();
        ++frames;
    }
    EXPECT_EQ(TitleScreen::kIdle, m_Title->GetState());
    EXPECT_EQ(FramesFor(1.5f), frames);
    EXPECT_FALSE(GameManager::GetStateResult());
    EXPECT_EQ(2, m_Manager->m_Scenes->m_SceneIndex) << "the menu scene";
    EXPECT_FALSE(GameManager::IsFixedStep());
    EXPECT_EQ(static_cast<int32_t>(TitleScreen::kLeaveStatusBarLayer), m_Manager->m_StatusBar->m_SortingLayer);
}

// The title call rotates through four calls on launches from the boot (any stored counter
// brought into 0-3 first); from another scene the counter moves on too, the return call
// plays and 0.85 s of unscaled time later the second one.
TEST_F(Title, TheTitleCallAdvancesTheCounterAndFromAnotherSceneWaitsForTheSecondCall)
{
    const struct
    {
        int32_t stored;
        int32_t previousScene;
        int32_t expectedStored;
        int32_t expectedVoiceState;
    } cases[] = {{0, 0, 1, -1}, {1, 0, 2, -1},  {2, 0, 3, -1}, {3, 0, 0, -1},
                 {7, 0, 0, -1}, {-1, 0, 0, -1}, {2, 4, 3, 1}};
    ASSERT_TRUE(StepUntil(TitleScreen::kRings, 10));
    for (const auto& c : cases) {
        m_Title->m_State = TitleScreen::kIdle;
        m_Title->m_VoiceState = 0;
        Save()->selection = c.stored;
        m_Manager->m_Scenes->m_PreviousSceneIndex = c.previousScene;
        Step();
        EXPECT_EQ(c.expectedStored, Save()->selection) << "stored " << c.stored;
        EXPECT_EQ(c.expectedVoiceState, m_Title->m_VoiceState) << "stored " << c.stored;
    }
    // Unscaled time: the game's paused clock does not hold the second call back.
    GameManager::Pause(false);
    int frames = 0;
    while (m_Title->m_VoiceState == 1 && frames < 100) {
        Step();
        EXPECT_EQ(0, m_Manager->m_ScaledFrameTime);
        ++frames;
    }
    EXPECT_EQ(FramesFor(TitleScreen::kSecondCallDelay), frames);
    GameManager::Resume();
}

// Letters of a message erase at 0.0116669 s each whatever the frame time: one step of
// 0.05 s clears four and leaves the fifth fading.
TEST_F(Title, AMessageErasesItsLettersAtTheirPaceWhateverTheStep)
{
    ASSERT_TRUE(StepUntil(TitleScreen::kParting));
    for (int32_t line = 0; line < 2; ++line) {
        m_Title->m_LineTimers[line].state = 3;
        m_Title->m_LineTimers[line].time = 0;
        m_Title->m_LineTimers[line].letterIndex = 0;
    }
    m_Title->UpdateMessageLines(0.05f);
    Ref<Array<Ref<Graphic>>> letters = TarnicCast<Array<Ref<Graphic>>>(m_Title->m_MessageGraphics[0].Get());
    ASSERT_EQ(kMessageLetters, letters->get_Length());
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(0, letters[i]->get_color().a) << "letter " << i;
    const float left = 0.05f - 4 * TitleScreen::kLetterSeconds;
    EXPECT_NEAR(1 - left / TitleScreen::kLetterSeconds, letters[4]->get_color().a, 1e-3f);
    EXPECT_EQ(4, m_Title->m_LineTimers[0].letterIndex);
    m_Title->UpdateMessageLines(0.05f);
    EXPECT_EQ(4, m_Title->m_LineTimers[0].state) << "after the last letter";
}

// The entry circle's scale follows InQuint(-0.05, 1, value) clamped: 0 while the easing is
// below zero, then growing.
TEST_F(Title, TheEntryCircleStaysAtZeroScaleWhileItsEasingIsNegative)
{
    ASSERT_TRUE(StepUntil(TitleScreen::kRings, 10));
    bool grew = false;
    while (m_Title->GetState() == TitleScreen::kRings) {
        Step();
        const float eased = Game::Easing::InQuint(-0.05f, 1, m_Title->m_PopTimers[0].value);
        const float scale = m_Title->m_EntryCircle->get_transform()->get_localScale().x;
        if (eased < 0)
            EXPECT_EQ(0, scale) << "value " << m_Title->m_PopTimers[0].value;
        else
            EXPECT_NEAR(eased, scale, kNear);
        grew = grew || scale > 0;
    }
    EXPECT_TRUE(grew);
}

} // namespace
} // namespace TitleTests
