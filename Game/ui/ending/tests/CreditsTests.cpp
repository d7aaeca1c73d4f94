// The staff roll found and driven by the scene loader in the player loop at the fixed step:
// the page lengths, the held finger's speed, the skip button's touch rules and the
// confirmation window, the rows and icon of a page, and the rolls the set-up drops or cuts.
#include <gtest/gtest.h>

#include <string>

#include "Game/framework/time/FixedStep.h"
#include "Game/ui/ending/tests/EndingFixture.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/testing/LogCapture.h"

TARNIC_DEFINE_CLASS(PanelTests::PanelDriver, "PanelTests", "PanelDriver", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, PanelTests::PanelDriver, Update);
    TARNIC_METHOD(b, PanelTests::PanelDriver, LateUpdate);
})

namespace EndingTests {
namespace {

using Game::UI::CreditsScreen;

// Frames a page phase of `seconds` lasts when its time adds `step` a frame.
int FramesFor(float seconds, float step = Game::kTick)
{
    float elapsed = 0;
    int frames = 0;
    while (elapsed < seconds) {
        elapsed += step;
        ++frames;
    }
    return frames;
}

class Credits : public EndingScene
{
protected:
    void Start(const std::vector<TestRoll>& rolls, int previousScene = 0)
    {
        Build(Data(rolls), previousScene);
        ASSERT_TRUE(StepUntil(CreditsScreen::kPages));
    }
    std::string Text(Ref<VorlaEngine::UI::Text> text)
    {
        return text->get_text() ? tarnic_string_to_utf8(text->get_text().Get()) : std::string();
    }
};

struct PageCase
{
    int32_t kind;
    int previousScene;
    bool held;
    int fadeFrames;
    int holdFrames;
};

class CreditsPages : public Credits, public ::testing::WithParamInterface<PageCase>
{
};

// Each page fades in over 1.5 s, holds 6 s and fades out over 1.5 s; after the epilogue a
// kind-5 page holds 9 s; a held finger runs the page three times as fast except after the
// epilogue.
TEST_P(CreditsPages, FadeInHoldAndFadeOutForTheirLengths)
{
    const PageCase& c = GetParam();
    Start({{"Role", true, c.kind, 1}, {"Next", true, 0, 1}}, c.previousScene);
    ASSERT_TRUE(StepUntilPage(CreditsScreen::kPageIn));
    if (c.held)
        Finger(0, Vector2(0, 0));
    EXPECT_EQ(c.fadeFrames, FramesInPage());
    ASSERT_EQ(CreditsScreen::kHold, m_Credits->GetPageState());
    EXPECT_EQ(c.holdFrames, FramesInPage());
    ASSERT_EQ(CreditsScreen::kPageOut, m_Credits->GetPageState());
    EXPECT_EQ(c.fadeFrames, FramesInPage());
    EXPECT_EQ(CreditsScreen::kFill, m_Credits->GetPageState());
    if (c.held)
        Finger(3, Vector2(0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CreditsPages,
    ::testing::Values(PageCase{0, 2, false, FramesFor(1.5f), FramesFor(6.0f)},
                      PageCase{5, 2, false, FramesFor(1.5f), FramesFor(6.0f)},
                      PageCase{5, CreditsScreen::kEpilogueScene, false, FramesFor(1.5f), FramesFor(9.0f)},
                      PageCase{0, 2, true, FramesFor(1.5f, 3 * Game::kTick), FramesFor(6.0f, 3 * Game::kTick)},
                      PageCase{0, CreditsScreen::kEpilogueScene, true, FramesFor(1.5f), FramesFor(6.0f)}));

// A sound the page asks for: the request, the sheet and the range its cue comes from.
struct KindSound
{
    Game::SoundRequestObserver::Request what;
    int32_t slot;
    int32_t lowest;
    int32_t highest;
};

struct KindCase
{
    int32_t kind;
    int previousScene;
    std::vector<KindSound> sounds;
};

class CreditsKinds : public Credits, public ::testing::WithParamInterface<KindCase>
{
};

// After the epilogue a page's kind plays its voice or sounds in the frame its fade-in ends and
// not before; from another scene no kind plays anything.
TEST_P(CreditsKinds, APagePlaysItsKindAtTheEndOfItsFadeIn)
{
    const KindCase& c = GetParam();
    Start({{"Role", true, c.kind, 1}, {"Next", true, 0, 1}}, c.previousScene);
    ASSERT_TRUE(StepUntilPage(CreditsScreen::kPageIn));
    m_Sounds.Clear();
    for (int i = 0; i < 200 && m_Credits->GetPageState() == CreditsScreen::kPageIn; ++i) {
        ASSERT_TRUE(Sounds().empty()) << "a sound before the fade-in ends, kind " << c.kind;
        Step();
    }
    ASSERT_EQ(CreditsScreen::kHold, m_Credits->GetPageState());
    const std::vector<GameTests::SoundRequestLog::Entry> sounds = Sounds();
    ASSERT_EQ(c.sounds.size(), sounds.size()) << "kind " << c.kind;
    for (size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_EQ(c.sounds[i].what, sounds[i].what) << "kind " << c.kind << " sound " << i;
        EXPECT_EQ(c.sounds[i].slot, sounds[i].slot) << "kind " << c.kind << " sound " << i;
        EXPECT_GE(sounds[i].cue, c.sounds[i].lowest) << "kind " << c.kind << " sound " << i;
        EXPECT_LE(sounds[i].cue, c.sounds[i].highest) << "kind " << c.kind << " sound " << i;
    }
    // The hold plays nothing more.
    StepUntilPage(CreditsScreen::kPageOut);
    EXPECT_EQ(sounds.size(), Sounds().size());
}

constexpr auto kVoice = Game::SoundRequestObserver::kVoice;
constexpr auto kEffect = Game::SoundRequestObserver::kEffect;
constexpr int kAfterEpilogue = CreditsScreen::kEpilogueScene;

INSTANTIATE_TEST_SUITE_P(
    Kinds, CreditsKinds,
    ::testing::Values(
        KindCase{0, kAfterEpilogue, {}}, KindCase{1, kAfterEpilogue, {{kVoice, 0, 147, 149}}},
        KindCase{2, kAfterEpilogue, {{kVoice, 0, 182, 184}}}, KindCase{3, kAfterEpilogue, {{kVoice, 0, 214, 214}}},
        KindCase{4, kAfterEpilogue, {{kVoice, 0, 200, 200}}},
        KindCase{5,
                 kAfterEpilogue,
                 {{kEffect, 0, 112, 112}, {kEffect, 0, 150, 150}, {kEffect, 0, 201, 201}, {kEffect, 0, 185, 185}}},
        KindCase{6, kAfterEpilogue, {{kVoice, 7, 49, 49}}}, KindCase{7, kAfterEpilogue, {{kVoice, 7, 48, 48}}},
        KindCase{5, 2, {}}, KindCase{7, 2, {}}),
    [](const ::testing::TestParamInfo<KindCase>& info) {
        return "Kind" + std::to_string(info.param.kind) +
               (info.param.previousScene == kAfterEpilogue ? "AfterTheEpilogue" : "FromTheMenu");
    });

// A page shows its roll: the role line, the names with their English names in as many rows
// as the roll has names (the rest stay empty), the icon only when the roll has one, and bars
// at full width once faded in.
TEST_F(Credits, APageShowsItsRowsAndIconAndGrowsTheBars)
{
    Start({{"Two", false, 0, 2}, {"One", true, 0, 1}});
    ASSERT_TRUE(StepUntilPage(CreditsScreen::kHold));
    EXPECT_EQ("Two", Text(m_Credits->m_RoleText));
    EXPECT_EQ("Two name 0", Text(m_Credits->m_NameTexts[0]));
    EXPECT_EQ("Two name 1 en", Text(m_Credits->m_EnglishNameTexts[1]));
    EXPECT_EQ("", Text(m_Credits->m_NameTexts[2])) << "two names leave the third row empty";
    EXPECT_EQ("", Text(m_Credits->m_EnglishNameTexts[2]));
    EXPECT_FLOAT_EQ(1.0f, m_Credits->m_NameTexts[1]->get_color().a);
    EXPECT_FLOAT_EQ(0.75f, m_Credits->m_NameTexts[1]->get_color().g) << "the row keeps its colour";
    EXPECT_FALSE(m_Credits->m_Icon->get_enabled()) << "a roll without icon shows no picture";
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(400.0f + 20 * i, m_Credits->m_Bars[i]->get_sizeDelta().x);
    ASSERT_TRUE(StepUntilPage(CreditsScreen::kPageOut));
    ASSERT_TRUE(StepUntilPage(CreditsScreen::kHold));
    EXPECT_EQ("One", Text(m_Credits->m_RoleText));
    EXPECT_TRUE(m_Credits->m_Icon->get_enabled());
    EXPECT_NE(nullptr, m_Credits->m_Icon->get_sprite().Get());
}

// The skip button arms by the last frame's test while the finger is down: a touch that slides
// onto it and lifts opens the window and pauses; one that starts on it and slides off does
// not; touches while the window is open arm nothing.
TEST_F(Credits, TheSkipButtonOpensTheWindowOnlyWhenTheFingerLiftsOnIt)
{
    const Vector2 skip(200, -450), off(0, 0);
    Start({{"Role", true, 0, 1}, {"Next", true, 0, 1}});
    Finger(0, skip);
    Step();
    Finger(1, off);
    Step();
    Finger(3, off);
    EXPECT_FALSE(m_Credits->m_Window->IsOpen()) << "slid off before lifting";
    EXPECT_FALSE(GameManager::IsPaused());

    Finger(0, off);
    Step();
    Finger(1, skip);
    Step();
    Finger(3, skip);
    EXPECT_TRUE(m_Credits->m_Window->IsOpen()) << "slid on and lifted";
    EXPECT_TRUE(GameManager::IsPaused());

    Finger(0, skip);
    Step();
    EXPECT_FALSE(m_Credits->m_SkipArmed) << "touches while the window is open arm nothing";
    Finger(3, skip);
}

struct LeaveCase
{
    int previousScene;
    float fadeSeconds;
    int32_t scene;
};

class CreditsLeave : public Credits, public ::testing::WithParamInterface<LeaveCase>
{
};

// Cancel resumes the roll where it stood; decide fades to white over 1 s and loads the menu
// scene after 1 s of real time (after the epilogue: to black over 3 s, then the title).
TEST_P(CreditsLeave, TheWindowCancelsBackToTheRollOrDecidesToLeave)
{
    const LeaveCase& c = GetParam();
    const Vector2 skip(200, -450);
    Start({{"Role", true, 0, 1}, {"Next", true, 0, 1}}, c.previousScene);
    ASSERT_TRUE(StepUntilPage(CreditsScreen::kHold));
    for (int i = 0; i < 30; ++i)
        Step();
    Tap(skip);
    ASSERT_TRUE(m_Credits->m_Window->IsOpen());
    const float held = m_Credits->m_PageTime;
    for (int i = 0; i < 40; ++i)
        Step();
    EXPECT_FLOAT_EQ(held, m_Credits->m_PageTime) << "the paused roll stands still";
    m_Credits->OnWindowButton(Game::UI::UIWindow::kCancel);
    EXPECT_FALSE(GameManager::IsPaused());
    Step();
    EXPECT_NEAR(held + Game::kTick, m_Credits->m_PageTime, 1e-5f) << "the roll goes on where it stood";

    for (int i = 0; i < 30; ++i)
        Step();
    Tap(skip);
    ASSERT_TRUE(m_Credits->m_Window->IsOpen());
    m_Credits->OnWindowButton(Game::UI::UIWindow::kDecide);
    EXPECT_EQ(CreditsScreen::kLeaving, m_Credits->GetState());
    EXPECT_EQ(1, Fader(0)->m_Last) << "a cover";
    EXPECT_NEAR(c.fadeSeconds, Fader(0)->m_Remaining, 1e-5f);
    ASSERT_TRUE(StepUntil(CreditsScreen::kDone, 600));
    EXPECT_FALSE(GameManager::IsPaused());
    EXPECT_EQ(c.scene, m_Manager->m_Scenes->m_SceneIndex);
}

INSTANTIATE_TEST_SUITE_P(Scenes, CreditsLeave,
                         ::testing::Values(LeaveCase{2, 1.0f, CreditsScreen::kMenuScene},
                                           LeaveCase{CreditsScreen::kEpilogueScene, 3.0f, CreditsScreen::kTitleScene}));

struct DataCase
{
    const char* what;
    std::vector<TestRoll> rolls;
    const char* warning;
    int32_t kept;
    int32_t firstNames;
};

class CreditsData : public Credits, public ::testing::WithParamInterface<DataCase>
{
};

// Stored rolls the page machine can not show are checked at set-up with one warning each; the
// roll then runs 600 fixed steps without an exception.
TEST_P(CreditsData, RollsOutsideTheLimitsAreDroppedOrCutWithAWarning)
{
    const DataCase& c = GetParam();
    LogCapture log;
    Build(Data(c.rolls));
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(1, log.Count(c.warning)) << "once, at set-up";
    for (int i = 10; i < 600; ++i)
        Step();
    EXPECT_FALSE(log.Contains("Exception"));
    ASSERT_TRUE(m_Credits->m_Rolls);
    ASSERT_EQ(c.kept, m_Credits->m_Rolls->GetLength());
    if (c.kept == 0)
        EXPECT_EQ(CreditsScreen::kMenuScene, m_Manager->m_Scenes->m_SceneIndex) << "an empty roll ends at once";
    else
        EXPECT_EQ(c.firstNames, m_Credits->m_Rolls[0]->GetNameCount());
}

INSTANTIATE_TEST_SUITE_P(
    Rolls, CreditsData,
    ::testing::Values(
        DataCase{"empty", {}, "the credits hold no roll", 0, 0},
        DataCase{
            "five names", {{"Five", true, 0, 5}}, "roll 0 (\"Five\") has 5 names; its first three are shown", 1, 3},
        DataCase{"no names", {{"None", true, 0, 0}, {"One", true, 0, 1}}, "roll 0 (\"None\") has no names", 1, 1}));

} // namespace
} // namespace EndingTests
