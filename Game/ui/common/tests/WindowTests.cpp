// The confirmation window through the player loop: the root manager's step reads the
// shell's touches, then the window's Update runs with the fixed frame time, as an owner
// screen drives it. The window's objects are those of its prefab (Game/testing/WindowObjects.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/framework/core/GameConfig.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/testing/WindowObjects.h"
#include "Game/ui/common/IWindowListener.h"
#include "Game/ui/common/tests/MenuUiFixture.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"

namespace MenuUiTests {

std::function<void()> gAfterUpdate;

// Keeps the indices the window reports (a managed object runs no destructor: the test
// empties the list).
class ChoiceRecorder : public System::Object, public virtual Game::UI::IWindowListener
{
    TARNIC_CLASS_WITH_CTORS(ChoiceRecorder, System::Object)
    ChoiceRecorder() = default;
    void OnWindowButton(int32_t index) override { m_Choices.push_back(index); }
    std::vector<int32_t> m_Choices;
};

} // namespace MenuUiTests

TARNIC_DEFINE_CLASS(MenuUiTests::FrameDriver, "MenuUiTests", "FrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, MenuUiTests::FrameDriver, Update); })
TARNIC_DEFINE_CLASS(MenuUiTests::ChoiceRecorder, "MenuUiTests", "ChoiceRecorder", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, MenuUiTests::ChoiceRecorder, Game::UI::IWindowListener);
    TarnicAddConstructor<MenuUiTests::ChoiceRecorder>(b);
})

namespace MenuUiTests {
namespace {

using Game::UI::UIWindow;
using GameTests::WindowObjects;
using VorlaEngine::Vector2;

class Window : public MenuUiTest
{
protected:
    void SetUp() override
    {
        MenuUiTest::SetUp();
        m_Objects = GameTests::MakeWindowObjects();
        Keep(m_Objects.root);
        m_Window = m_Objects.window;
        m_Listener = TarnicNew<ChoiceRecorder>();
        m_Window->Prepare(m_Listener);
        gAfterUpdate = [this] {
            if (m_Stepping)
                m_Window->Update(Game::kTick);
        };
    }
    void TearDown() override
    {
        m_Window = nullptr;
        std::vector<int32_t>().swap(m_Listener->m_Choices);
        m_Listener = nullptr;
        m_Objects = WindowObjects();
        MenuUiTest::TearDown();
    }
    Vector2 FrameSize() { return m_Window->windowFrame->get_sizeDelta(); }
    bool Active() { return m_Objects.root->get_activeSelf(); }
    // Frames of the window's own stepping until `done` holds (at most 60).
    template <class F> int FramesUntil(F done)
    {
        int frames = 0;
        m_Stepping = true;
        while (!done() && frames < 60) {
            Step();
            ++frames;
        }
        m_Stepping = false;
        return frames;
    }

    WindowObjects m_Objects;
    Ref<UIWindow> m_Window;
    Ref<ChoiceRecorder> m_Listener;
    bool m_Stepping = true;
};

TEST_F(Window, PrepareHidesTheWindowAndSetsUpTheCornersOutOfStep)
{
    EXPECT_FALSE(Active());
    EXPECT_FALSE(m_Window->IsOpen());
    EXPECT_FALSE(m_Window->message->get_enabled());
    EXPECT_FALSE(m_Window->cancelButton->get_activeSelf());
    EXPECT_FALSE(m_Window->decideButton->get_activeSelf());
    const float offsets[4][2] = {{0, 0}, {0.7853982f, 0}, {0, 0.7853982f}, {0.7853982f, 0.7853982f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(1, m_Objects.corners[i]->m_Inits);
        EXPECT_FLOAT_EQ(offsets[i][0], m_Objects.corners[i]->m_OffsetA);
        EXPECT_FLOAT_EQ(offsets[i][1], m_Objects.corners[i]->m_OffsetB);
        EXPECT_EQ(0.0f, m_Objects.corners[i]->m_Alpha);
    }
    // Closed, Update does nothing at all, not even the corners' scroll.
    for (int i = 0; i < 3; ++i)
        Step();
    m_Window->Update(1.0f);
    EXPECT_EQ(0.0f, m_Objects.corners[0]->m_Scrolled);
    EXPECT_FALSE(Active());
    // An animated close of a closed window leaves it closed.
    m_Window->Close(false);
    EXPECT_FALSE(m_Window->IsOpen());
}

TEST_F(Window, OneLongFrameOpensTheWindowAtTheSizeOfItsLanguage)
{
    const struct
    {
        int32_t language;
        float height;
    } cases[] = {{1, 340.0f}, {Game::GameManager::kLanguageJapanese, 250.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Game::GameManager::GetStatics().SystemLanguage = c.language;
        m_Window->ShowMessage(2, false);
        EXPECT_TRUE(Active());
        EXPECT_EQ(UIWindow::kWidening, m_Window->GetState());
        EXPECT_FALSE(m_Window->message->get_enabled());
        EXPECT_EQ(0.0f, m_Objects.corners[1]->m_Alpha);
        const float scrolledBefore = m_Objects.corners[0]->m_Scrolled;
        // The widening ends at 0.1 s, the heightening takes the remaining 0.25 s to its end.
        m_Window->Update(0.35f);
        EXPECT_EQ(UIWindow::kOpen, m_Window->GetState());
        EXPECT_EQ(450.0f, FrameSize().x);
        EXPECT_EQ(c.height, FrameSize().y);
        EXPECT_FLOAT_EQ(0.07f, m_Objects.corners[0]->m_Alpha);
        EXPECT_FLOAT_EQ(0.035f, m_Objects.corners[1]->m_Alpha);
        EXPECT_FLOAT_EQ(0.07f, m_Objects.corners[2]->m_Alpha);
        EXPECT_FLOAT_EQ(0.035f, m_Objects.corners[3]->m_Alpha);
        // Each phase step scrolls the corners by its own time: the whole frame, then the
        // 0.25 s carried into the heightening.
        EXPECT_NEAR(0.6f, m_Objects.corners[0]->m_Scrolled - scrolledBefore, 1e-5f);
        EXPECT_TRUE(m_Window->message->get_enabled());
        EXPECT_TRUE(m_Window->cancelButton->get_activeSelf());
        EXPECT_TRUE(m_Window->decideButton->get_activeSelf());
        const std::string shown = tarnic_string_to_utf8(m_Window->message->get_text().Get());
        EXPECT_EQ(tarnic_string_to_utf8(Game::GameConfig::GetDialogs()[2].message.Get()), shown);
        m_Window->Close(true);
    }
}

TEST_F(Window, OpeningAndClosingTakeATenthAndAFifthOfASecondEachPhaseAtTheFixedStep)
{
    m_Window->ShowMessage(3, false);
    // Midway through the widening: w t^2 of the full width, on the thin line.
    m_Window->Update(0.05f);
    EXPECT_NEAR(450.0f * 0.25f, FrameSize().x, 1e-3f);
    EXPECT_EQ(5.0f, FrameSize().y);
    m_Window->Update(0.05f + 0.1f);
    // Halfway up: e = 0.75.
    EXPECT_EQ(UIWindow::kHeightening, m_Window->GetState());
    EXPECT_NEAR(5.0f + (230.0f - 5.0f) * 0.75f, FrameSize().y, 1e-3f);
    EXPECT_NEAR(0.07f * 0.75f, m_Objects.corners[0]->m_Alpha, 1e-6f);
    EXPECT_NEAR(0.07f - 0.035f * 0.75f, m_Objects.corners[1]->m_Alpha, 1e-6f);
    m_Window->Close(true);
    EXPECT_FALSE(Active());

    m_Window->ShowMessage(3, false);
    const int opening = FramesUntil([this] { return m_Window->GetState() == UIWindow::kOpen; });
    EXPECT_GE(opening, 18);
    EXPECT_LE(opening, 19);
    m_Window->Close(false);
    EXPECT_TRUE(m_Window->IsOpen());
    EXPECT_FALSE(m_Window->message->get_enabled());
    EXPECT_FALSE(m_Window->decideButton->get_activeSelf());
    const int closing = FramesUntil([this] { return !m_Window->IsOpen(); });
    EXPECT_GE(closing, 18);
    EXPECT_LE(closing, 19);
    EXPECT_FALSE(Active());
    EXPECT_EQ(0.0f, m_Objects.corners[0]->m_Alpha);
    EXPECT_TRUE(m_Objects.corners[0]->m_Visible);
}

TEST_F(Window, ClosingAtOnceWhileOpeningHidesItAndTheNextShowStartsAgain)
{
    for (float first : {0.05f, 0.2f}) {
        SCOPED_TRACE(first);
        m_Window->ShowMessage(0, false);
        m_Window->Update(first);
        ASSERT_NE(UIWindow::kOpen, m_Window->GetState());
        m_Window->Close(true);
        EXPECT_EQ(UIWindow::kClosed, m_Window->GetState());
        EXPECT_FALSE(Active());
        m_Window->ShowMessage(0, false);
        EXPECT_EQ(UIWindow::kWidening, m_Window->GetState());
        m_Window->Update(0.05f);
        EXPECT_NEAR(450.0f * 0.25f, FrameSize().x, 1e-3f);
        m_Window->Close(true);
    }
}

// One scripted finger per case: each step is (phase, x, y) in virtual units, one frame each;
// phase -1 is a frame without a finger.
struct TouchStep
{
    int phase;
    float x, y;
};

TEST_F(Window, AChoiceIsTheButtonAFreshTouchIsLiftedOver)
{
    // Both buttons are 160 x 60: cancel at (-100, -50), decide at (100, -50); alone, the
    // decide button moves to (0, -50).
    const struct
    {
        const char* what;
        bool single;
        bool heldBeforeShow;
        std::vector<TouchStep> steps;
        std::vector<int32_t> reported;
    } cases[] = {
        {"lifted over cancel", false, false, {{0, -100, -50}, {1, -90, -40}, {3, -90, -40}}, {0}},
        {"lifted over decide", false, false, {{0, 100, -50}, {3, 100, -50}}, {1}},
        {"slid off decide", false, false, {{0, 100, -50}, {1, 100, 60}, {3, 100, 60}}, {}},
        {"slid from decide onto cancel", false, false, {{0, 100, -50}, {1, -100, -50}, {3, -100, -50}}, {0}},
        {"held from before the show", false, true, {{1, 100, -50}, {3, 100, -50}}, {}},
        {"held, lifted, then a fresh tap", false, true, {{3, 100, -50}, {-1, 0, 0}, {0, 100, -50}, {3, 100, -50}}, {1}},
        {"alone: decide at the centre", true, false, {{0, 0, -50}, {3, 0, -50}}, {1}},
        {"alone: where cancel would be", true, false, {{0, -100, -50}, {3, -100, -50}}, {}},
        {"alone: decide's home is empty", true, false, {{0, 100, -50}, {3, 100, -50}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Listener->m_Choices.clear();
        if (c.heldBeforeShow)
            Touch(0, 100, -50);
        if (c.single)
            m_Window->ShowMessageSingle(4, true);
        else
            m_Window->ShowMessage(2, true);
        EXPECT_EQ(!c.single, m_Window->cancelButton->get_activeSelf());
        const Vector2 decide =
            m_Window->decideButton->GetComponent<VorlaEngine::RectTransform>()->get_anchoredPosition();
        EXPECT_EQ(c.single ? 0.0f : 100.0f, decide.x);
        EXPECT_EQ(-50.0f, decide.y);
        // A frame with no finger down arms the window (when none is held).
        Step();
        for (const TouchStep& step : c.steps) {
            if (step.phase < 0)
                Step();
            else
                Touch(step.phase, step.x, step.y);
        }
        Step();
        EXPECT_EQ(c.reported, m_Listener->m_Choices);
        // The window does not close itself.
        EXPECT_TRUE(m_Window->IsOpen());
        m_Window->Close(true);
        Step();
    }
}

TEST_F(Window, ASecondShowWhileOpenTakesTheNewSizeAndArmsTheGuardAgain)
{
    m_Window->ShowMessage(2, true);
    Step();
    // The finger goes down on decide, then another message is shown under it.
    Touch(0, 100, -50);
    m_Window->ShowMessageSingle(5, true);
    EXPECT_EQ(450.0f, FrameSize().x);
    EXPECT_EQ(200.0f, FrameSize().y);
    EXPECT_FALSE(m_Window->cancelButton->get_activeSelf());
    Touch(1, 0, -50);
    Touch(3, 0, -50);
    EXPECT_TRUE(m_Listener->m_Choices.empty());
    // An animated show while open starts the unfolding again at the new size.
    m_Window->ShowMessage(3, false);
    EXPECT_EQ(UIWindow::kWidening, m_Window->GetState());
    EXPECT_FALSE(m_Window->decideButton->get_activeSelf());
    m_Window->Update(0.35f);
    EXPECT_EQ(230.0f, FrameSize().y);
    Step();
    Touch(0, 100, -50);
    Touch(3, 100, -50);
    Step();
    EXPECT_EQ(std::vector<int32_t>{1}, m_Listener->m_Choices);
}

TEST_F(Window, MissingPartsRaiseTheNullErrorOutOfPrepare)
{
    WindowObjects bare = GameTests::MakeWindowObjects(0);
    Keep(bare.root);
    bare.window->message = nullptr;
    EXPECT_THROW(bare.window->Prepare(m_Listener), TarnicExceptionWrapper);
    // Without corners the window still opens and closes.
    WindowObjects plain = GameTests::MakeWindowObjects(0);
    Keep(plain.root);
    plain.window->Prepare(m_Listener);
    plain.window->ShowMessage(1, false);
    plain.window->Update(0.35f);
    EXPECT_EQ(UIWindow::kOpen, plain.window->GetState());
    plain.window->Close(false);
    plain.window->Update(0.35f);
    EXPECT_FALSE(plain.window->IsOpen());
    EXPECT_FALSE(plain.root->get_activeSelf());
}

} // namespace
} // namespace MenuUiTests
