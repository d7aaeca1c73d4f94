// The epilogue found and driven by the scene loader in the player loop at the fixed step:
// its pictures' entrances, the text's first letters, the page changes, the skip window and
// the end's fade to the staff roll, and the stored pages the set-up drops.
#include <gtest/gtest.h>

#include <string>

#include "Game/ui/ending/tests/EndingFixture.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/testing/LogCapture.h"

namespace EndingTests {
namespace {

using Game::UI::EpilogueScreen;
using Game::UI::Page;
using Game::UI::Quote;

struct StepSpec
{
    int32_t flags;
    int32_t move;
    float moveTime;
    float moveDelay;
    const char* text;
    float wait;
    // The voice cue of sheet 7 played with the text (0: none), and whether the step waits for
    // the typing and the voice.
    int32_t voice = 0;
    bool waitVoice = false;
};

class Epilogue : public EndingScene
{
protected:
    // A data asset of pages of the given kinds and steps.
    Ref<Game::UI::EpilogueData> Pages(const std::vector<std::pair<int32_t, std::vector<StepSpec>>>& pages)
    {
        Ref<Game::UI::EpilogueData> data = VorlaEngine::ManagedAsset::CreateInstance<Game::UI::EpilogueData>();
        m_Roots.push_back(data->GetInstanceID());
        data->m_Pages = Array<Ref<Page>>::New(static_cast<int32_t>(pages.size()));
        for (size_t p = 0; p < pages.size(); ++p) {
            Ref<Page> page = TarnicNew<Page>();
            page->m_Kind = pages[p].first;
            page->m_Time = 0.5f;
            page->m_Quotes = Array<Ref<Quote>>::New(static_cast<int32_t>(pages[p].second.size()));
            for (size_t q = 0; q < pages[p].second.size(); ++q) {
                const StepSpec& spec = pages[p].second[q];
                Ref<Quote> quote = TarnicNew<Quote>();
                quote->m_Flags = spec.flags;
                quote->m_Move = spec.move;
                quote->m_MoveTime = spec.moveTime;
                quote->m_MoveDelay = spec.moveDelay;
                quote->m_Text = spec.text ? tarnic_string_new(spec.text) : nullptr;
                quote->m_Wait = spec.wait;
                quote->m_Voice = spec.voice;
                quote->m_WaitVoice = spec.waitVoice;
                page->m_Quotes[static_cast<int32_t>(q)] = quote;
            }
            data->m_Pages[static_cast<int32_t>(p)] = page;
        }
        return data;
    }
    bool StepUntil(int32_t state, int limit = 600)
    {
        for (int i = 0; i < limit && m_Epilogue->GetState() != state; ++i)
            Step();
        return m_Epilogue->GetState() == state;
    }
    template <class F> int StepWhile(F condition, int limit = 2000)
    {
        int frames = 0;
        while (condition() && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }
    Ref<VorlaEngine::UI::Graphic> Part(int32_t page, int32_t part)
    {
        return m_Epilogue->m_PageObjects[page]->GetComponentsInChildren<VorlaEngine::UI::Graphic>(true)[part];
    }
    std::string BoxText()
    {
        Ref<System::String> text = m_Epilogue->m_Typewriter->m_Text->get_text();
        return text ? tarnic_string_to_utf8(text.Get()) : std::string();
    }
};

// The first page shows at set-up and the others when their page begins; a step whose picture
// enters in 0 s shows it at once at full alpha, unmoved; a sliding entrance starts 30 units
// off; the text's first seven characters show at once; a kind-1 page slides the row exactly
// 580 units, another kind fades its pictures out and jumps; the end fades to white over 3 s
// and loads the staff roll.
TEST_F(Epilogue, PagesBringTheirPicturesInAndChangeByTheirKind)
{
    BuildEpilogue(Pages({{1, {{2, 1, 0.0f, 0.0f, nullptr, 0.1f}, {3, 1, 0.5f, 0.0f, "Seven letters and more", 0.2f}}},
                         {0, {{2, 0, 0.0f, 0.0f, nullptr, 0.1f}}},
                         {1, {{2, 0, 0.0f, 0.0f, nullptr, 0.1f}}}}),
                  3);
    ASSERT_TRUE(StepUntil(EpilogueScreen::kFadeIn, 10));
    Step();
    EXPECT_TRUE(m_Epilogue->m_PageObjects[0]->get_activeSelf());
    EXPECT_FALSE(m_Epilogue->m_PageObjects[1]->get_activeSelf());
    EXPECT_FALSE(m_Epilogue->m_PageObjects[2]->get_activeSelf());
    ASSERT_TRUE(StepUntil(EpilogueScreen::kPages));
    StepWhile([&] { return m_Epilogue->m_PartIndex == 0; });
    EXPECT_FLOAT_EQ(1.0f, Part(0, 0)->get_color().a) << "a 0 s entrance shows at once";
    EXPECT_FLOAT_EQ(0.0f, Part(0, 0)->get_transform()->get_localPosition().x) << "unmoved";
    StepWhile([&] { return m_Epilogue->GetPageState() != EpilogueScreen::kStepRun; });
    Step();
    EXPECT_GT(Part(0, 1)->get_transform()->get_localPosition().x, 10.0f + 25.0f) << "enters from +30 in x";
    EXPECT_EQ("Seven l", BoxText().substr(0, 7));
    EXPECT_LT(BoxText().size(), 10u) << "only the lead shows at once";
    StepWhile([&] { return m_Epilogue->GetPageState() != EpilogueScreen::kPageChange; });
    EXPECT_TRUE(m_Epilogue->m_PageObjects[1]->get_activeSelf()) << "the next page shows when its change begins";
    StepWhile([&] { return m_Epilogue->GetPageIndex() == 0; });
    EXPECT_FLOAT_EQ(-580.0f, m_Epilogue->m_PageParent->get_localPosition().x);
    EXPECT_FALSE(m_Epilogue->m_PageObjects[0]->get_activeSelf());
    StepWhile([&] { return m_Epilogue->GetPageState() != EpilogueScreen::kPageChange; });
    StepWhile([&] { return m_Epilogue->m_PageTime < 0.25f; });
    EXPECT_FLOAT_EQ(-580.0f, m_Epilogue->m_PageParent->get_localPosition().x) << "a fading page does not slide";
    EXPECT_LT(Part(1, 0)->get_color().a, 1.0f) << "its pictures fade out";
    StepWhile([&] { return m_Epilogue->GetPageIndex() == 1; });
    EXPECT_FLOAT_EQ(-1160.0f, m_Epilogue->m_PageParent->get_localPosition().x) << "then the row jumps";
    ASSERT_TRUE(StepUntil(EpilogueScreen::kLeaving));
    EXPECT_EQ(1, Fader(0)->m_Last) << "a cover";
    EXPECT_NEAR(3.0f, Fader(0)->m_Remaining, 1e-5f);
    ASSERT_TRUE(StepUntil(EpilogueScreen::kDone, 400));
    EXPECT_EQ(EpilogueScreen::kCreditsScene, m_Manager->m_Scenes->m_SceneIndex);
}

struct VoiceWaitCase
{
    bool waitVoice;
    // Frames the voice plays after its request (the sound log answers for the kit).
    int voiceFrames;
    enum
    {
        kAtOnce,
        kAfterTheTyping,
        kAfterTheVoice
    } ends;
};

class EpilogueVoiceWait : public Epilogue, public ::testing::WithParamInterface<VoiceWaitCase>
{
};

// A text step plays its voice of sheet 7 as its typing starts; a `waitVoice` step then ends
// only once the typing is over and no voice plays, another at once.
TEST_P(EpilogueVoiceWait, AWaitVoiceStepWaitsForTheTypingAndTheVoice)
{
    const VoiceWaitCase& c = GetParam();
    // 37 characters: seven show at once, thirty type at two frames each.
    const char* line = "Seven letters at once, thirty typed.!";
    BuildEpilogue(Pages({{1, {{1, 0, 0.0f, 0.0f, line, 1.0f, 2, c.waitVoice}, {1, 0, 0.0f, 0.0f, "End", 0.1f}}}}), 1);
    ASSERT_TRUE(StepUntil(EpilogueScreen::kPages));
    m_Sounds.Clear();
    StepWhile([&] { return Sounds().empty(); }, 60);
    ASSERT_EQ(1u, Sounds().size());
    EXPECT_EQ(Game::SoundRequestObserver::kVoice, Sounds()[0].what);
    EXPECT_EQ(EpilogueScreen::kVoiceSheet, Sounds()[0].slot);
    EXPECT_EQ(2, Sounds()[0].cue);
    int typed = -1, ended = m_Epilogue->GetPageState() == EpilogueScreen::kStepRun ? -1 : 0;
    for (int frame = 1; frame < 300 && ended < 0; ++frame) {
        m_Sounds.voiced = frame < c.voiceFrames;
        Step();
        if (typed < 0 && !m_Epilogue->m_Typewriter->IsRunning())
            typed = frame;
        if (m_Epilogue->GetPageState() != EpilogueScreen::kStepRun)
            ended = frame;
    }
    ASSERT_EQ(EpilogueScreen::kStepWait, m_Epilogue->GetPageState());
    switch (c.ends) {
    case VoiceWaitCase::kAtOnce:
        EXPECT_EQ(0, ended) << "the step ends with its text's start";
        break;
    case VoiceWaitCase::kAfterTheTyping:
        EXPECT_NEAR(60, typed, 2) << "thirty characters typed";
        EXPECT_EQ(typed + 1, ended) << "the frame after the typing";
        break;
    case VoiceWaitCase::kAfterTheVoice:
        EXPECT_LT(typed + 1, ended);
        EXPECT_EQ(c.voiceFrames, ended) << "the frame the voice is over";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, EpilogueVoiceWait,
                         ::testing::Values(VoiceWaitCase{false, 200, VoiceWaitCase::kAtOnce},
                                           VoiceWaitCase{true, 0, VoiceWaitCase::kAfterTheTyping},
                                           VoiceWaitCase{true, 100, VoiceWaitCase::kAfterTheVoice}),
                         [](const ::testing::TestParamInfo<VoiceWaitCase>& info) {
                             return std::string(info.param.ends == VoiceWaitCase::kAtOnce ? "WithoutWaiting"
                                                : info.param.ends == VoiceWaitCase::kAfterTheTyping
                                                    ? "VoiceShorterThanTheTyping"
                                                    : "VoiceLongerThanTheTyping");
                         });

// Confirming the skip stops every voice the kit plays (the step's own and any other channel's)
// and ends the epilogue at the next step with the 3 s fade to white, then the staff roll.
TEST_F(Epilogue, ConfirmingTheSkipStopsTheVoicesAndEndsAtTheNextStep)
{
    BuildEpilogue(
        Pages({{1, {{3, 1, 1.0f, 0.0f, "A line with its voice", 5.0f, 1}}}, {1, {{2, 1, 1.0f, 0.0f, nullptr, 5.0f}}}}),
        2);
    ASSERT_TRUE(StepUntil(EpilogueScreen::kPages));
    StepWhile([&] { return Sounds().empty(); }, 60);
    ASSERT_EQ(1u, Sounds().size());
    // Another voice on the next channel, as a scene before could leave one.
    ASSERT_TRUE(GameManager::PlayVoice(EpilogueScreen::kVoiceSheet, 3, 1));
    ASSERT_TRUE(KitPlaysVoice(0)) << "the step's voice on channel 0";
    ASSERT_TRUE(KitPlaysVoice(1));
    Tap(Vector2(200, -450));
    ASSERT_TRUE(m_Epilogue->m_Window->IsOpen());
    EXPECT_TRUE(GameManager::IsPaused());
    m_Epilogue->OnWindowButton(Game::UI::UIWindow::kDecide);
    EXPECT_EQ(EpilogueScreen::kPagesOver, m_Epilogue->GetPageState());
    Step();
    EXPECT_EQ(EpilogueScreen::kLeaving, m_Epilogue->GetState());
    EXPECT_EQ(1, Fader(0)->m_Last) << "a cover";
    EXPECT_NEAR(3.0f, Fader(0)->m_Remaining, 1e-5f);
    EXPECT_EQ(0, m_Epilogue->GetPageIndex()) << "no page change on the way";
    ASSERT_TRUE(StepUntil(EpilogueScreen::kDone, 400));
    EXPECT_FALSE(GameManager::IsPaused());
    EXPECT_EQ(EpilogueScreen::kCreditsScene, m_Manager->m_Scenes->m_SceneIndex);
    // A voice runs 0.5 s and ends 0.1 s after a stop: 0.2 s of mixing tells the two apart.
    EXPECT_FALSE(KitPlaysVoice(-1, 0.2f)) << "every voice stopped";
    EXPECT_EQ((std::vector<int32_t>{1, 3}), m_Sounds.CuesOf(Game::SoundRequestObserver::kVoice)) << "no voice more";
    EXPECT_EQ((std::vector<int32_t>{EpilogueScreen::kDecideCue, EpilogueScreen::kDecideCue}),
              m_Sounds.CuesOf(Game::SoundRequestObserver::kEffect))
        << "the skip's and the decision's sound";
}

struct PageDataCase
{
    const char* what;
    int32_t dataPages;
    int32_t emptyPage; // -1: none
    int32_t objects;
    const char* error;
};

class EpiloguePages : public Epilogue, public ::testing::WithParamInterface<PageDataCase>
{
};

// Stored pages the page machine can not run are checked at set-up with one error each; the
// story then runs to its end without an exception.
TEST_P(EpiloguePages, PagesOutsideTheLimitsAreDroppedWithAnError)
{
    const PageDataCase& c = GetParam();
    std::vector<std::pair<int32_t, std::vector<StepSpec>>> pages;
    for (int32_t p = 0; p < c.dataPages; ++p)
        pages.push_back(
            {1, p == c.emptyPage ? std::vector<StepSpec>{} : std::vector<StepSpec>{{3, 1, 0.2f, 0.0f, "Line", 0.1f}}});
    LogCapture log;
    BuildEpilogue(Pages(pages), c.objects);
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(1, log.Count(c.error)) << "once, at set-up";
    // Up to 600 steps, or until the story has handed over to the staff roll (the test level
    // stays loaded, where the player would leave it).
    for (int i = 10; i < 600 && m_Epilogue->GetState() != EpilogueScreen::kDone; ++i)
        Step();
    EXPECT_FALSE(log.Contains("Exception"));
    EXPECT_EQ(EpilogueScreen::kCreditsScene, m_Manager->m_Scenes->m_SceneIndex);
}

INSTANTIATE_TEST_SUITE_P(Stored, EpiloguePages,
                         ::testing::Values(PageDataCase{"more pages", 4, -1, 2,
                                                        "the data has 4 pages for 2 page objects"},
                                           PageDataCase{"a page without steps", 3, 1, 3,
                                                        "page 1 has no steps; the epilogue ends before it"}));

} // namespace
} // namespace EndingTests
