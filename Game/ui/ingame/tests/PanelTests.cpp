// The in-game menu panel as live UI objects under the overlay canvas, stepped from the
// player loop at the fixed step by a root that stands for the pause menu: its fades, the
// page switched in when the opening fade ends, the frame's reveal and cover, and Back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/framework/time/FixedStep.h"
#include "Game/testing/WindowObjects.h"
#include "Game/ui/common/FrameCorners.h"
#include "Game/ui/common/IMenuPage.h"
#include "Game/ui/common/IPanelRoot.h"
#include "Game/ui/common/MenuFrame.h"
#include "Game/ui/common/tests/MenuUiFixture.h"
#include "Game/ui/ingame/InGameMenuPanel.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace MenuUiTests {

// A page below the panel: keeps what the panel asks of it as text ("open 1", "close 1") and
// counts its updates. A managed object runs no destructor: the test empties its list.
class PanelPage : public VorlaEngine::ScriptBehaviour, public virtual Game::UI::IMenuPage
{
    TARNIC_CLASS_WITH_CTORS(PanelPage, VorlaEngine::ScriptBehaviour)
    PanelPage() = default;
    void Init(Ref<Game::UI::IMenuOwner> owner) override { m_Owner = owner; }
    void Exit() override {}
    bool Update(float) override
    {
        ++m_Updates;
        return true;
    }
    void Open(bool immediate) override { m_Calls.push_back(immediate ? "open 1" : "open 0"); }
    void Close(bool immediate) override { m_Calls.push_back(immediate ? "close 1" : "close 0"); }
    void OnButton(int32_t) override {}
    void OnSlider(int32_t, float) override {}
    bool IsBusy() override { return false; }

    Ref<Game::UI::IMenuOwner> m_Owner;
    std::vector<std::string> m_Calls;
    int m_Updates = 0;
};

// The pause menu as the panel sees it: switching while the test says so; a switch to the
// settings list closes the panel (animated), as the pause menu does.
class PanelRoot : public VorlaEngine::ScriptBehaviour, public virtual Game::UI::IPanelRoot
{
    TARNIC_CLASS_WITH_CTORS(PanelRoot, VorlaEngine::ScriptBehaviour)
    PanelRoot() = default;
    bool IsSwitching() override { return m_Switching; }
    void SwitchPanel(int32_t page) override
    {
        m_Switches.push_back(page);
        m_Panel->Close(false);
    }
    Ref<VorlaEngine::Camera> GetCanvasCamera() override { return m_Camera; }
    void MarkSettingsChanged() override { ++m_Marks; }

    bool m_Switching = false;
    std::vector<int32_t> m_Switches;
    int m_Marks = 0;
    Ref<Game::UI::InGameMenuPanel> m_Panel;
    Ref<VorlaEngine::Camera> m_Camera;
};

std::function<void()> gAfterUpdate;

} // namespace MenuUiTests

TARNIC_DEFINE_CLASS(MenuUiTests::FrameDriver, "MenuUiTests", "FrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, MenuUiTests::FrameDriver, Update); })
TARNIC_DEFINE_CLASS(MenuUiTests::PanelPage, "MenuUiTests", "PanelPage", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, MenuUiTests::PanelPage, Game::UI::IMenuPage);
    TarnicAddConstructor<MenuUiTests::PanelPage>(b);
})
TARNIC_DEFINE_CLASS(MenuUiTests::PanelRoot, "MenuUiTests", "PanelRoot", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, MenuUiTests::PanelRoot, Game::UI::IPanelRoot);
    TarnicAddConstructor<MenuUiTests::PanelRoot>(b);
})

namespace MenuUiTests {
namespace {

using Game::UI::InGameMenuPanel;
using GameTests::MakeUiChild;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;

class Panel : public MenuUiTest
{
protected:
    void SetUp() override
    {
        MenuUiTest::SetUp();
        ::GameObject* canvas = static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0]));
        Ref<GameObject> top = Rect(canvas)->get_gameObject();
        // The root, and below it the frame, the corners and the panel as siblings, as the
        // pause menu's prefab holds them.
        Ref<GameObject> rootObject = Keep(MakeUiChild("Pause Menu", top, Vector2(0, 0), Vector2(640, 1136)));
        m_Root = rootObject->AddComponent<PanelRoot>();
        Ref<GameObject> frameObject = MakeUiChild("Frame", rootObject, Vector2(0, 0), Vector2(640, 1136));
        Ref<Game::UI::MenuFrame> frame = frameObject->AddComponent<Game::UI::MenuFrame>();
        for (int i = 0; i < 6; ++i)
            AddImage(MakeUiChild("Pane", frameObject, Vector2(0, 0), Vector2(1, 1)));
        Ref<GameObject> cornersObject = MakeUiChild("Corners", rootObject, Vector2(0, 0), Vector2(640, 1136));
        m_Group = cornersObject->AddComponent<VorlaEngine::CanvasGroup>();
        Ref<Game::UI::FrameCorners> corners = cornersObject->AddComponent<Game::UI::FrameCorners>();
        corners->corners = Array<Ref<VorlaEngine::UI::Graphic>>::New(4);
        const Vector2 places[4] = {Vector2(-300, 540), Vector2(300, 540), Vector2(-300, -540), Vector2(300, -540)};
        for (int i = 0; i < 4; ++i)
            corners->corners[i] = AddImage(MakeUiChild("Corner", cornersObject, places[i], Vector2(40, 40)));
        m_Object = MakeUiChild("Options Panel", rootObject, Vector2(0, 0), Vector2(640, 1136));
        m_Canvas = m_Object->AddComponent<VorlaEngine::Canvas>();
        for (int i = 0; i < 3; ++i)
            m_Pages[i] = MakeUiChild("Page", m_Object, Vector2(0, 0), Vector2(640, 1136))->AddComponent<PanelPage>();
        m_Panel = m_Object->AddComponent<InGameMenuPanel>();
        m_Panel->frame = frame;
        m_Panel->corners = corners;
        m_Root->m_Panel = m_Panel;
        m_Panel->Init();
        Ref<InGameMenuPanel> panel = m_Panel;
        gAfterUpdate = [panel] { panel->Update(Game::kTick); };
    }
    void TearDown() override
    {
        gAfterUpdate = nullptr;
        for (Ref<PanelPage>& page : m_Pages) {
            std::vector<std::string>().swap(page->m_Calls);
            page = nullptr;
        }
        std::vector<int32_t>().swap(m_Root->m_Switches);
        m_Root->m_Panel = nullptr;
        m_Root = nullptr;
        m_Panel = nullptr;
        m_Object = nullptr;
        m_Canvas = nullptr;
        m_Group = nullptr;
        MenuUiTest::TearDown();
    }
    Ref<VorlaEngine::UI::Image> AddImage(Ref<GameObject> object)
    {
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        return object->AddComponent<VorlaEngine::UI::Image>();
    }
    bool Active() { return m_Object->get_activeSelf(); }
    void ClearCalls()
    {
        for (Ref<PanelPage>& page : m_Pages)
            page->m_Calls.clear();
    }
    // Steps until the panel is idle; the frames it took.
    int StepUntilIdle(int limit = 120)
    {
        int frames = 0;
        while (m_Panel->GetState() != InGameMenuPanel::kIdle && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }

    Ref<PanelRoot> m_Root;
    Ref<InGameMenuPanel> m_Panel;
    Ref<GameObject> m_Object;
    Ref<VorlaEngine::Canvas> m_Canvas;
    Ref<VorlaEngine::CanvasGroup> m_Group;
    Ref<PanelPage> m_Pages[3];
};

TEST_F(Panel, OpeningFadesWithTheObjectOffThenSwitchesThePageInAndReveals)
{
    // Init: every page closed at once, the panel closed and off, the corners out.
    for (const Ref<PanelPage>& page : m_Pages)
        EXPECT_EQ(std::vector<std::string>{"close 1"}, page->m_Calls);
    EXPECT_FALSE(Active());
    EXPECT_FALSE(m_Panel->IsOpen());
    EXPECT_EQ(1.0f, m_Panel->corners->GetProgress());
    EXPECT_FALSE(m_Panel->IsBusy());
    ClearCalls();

    m_Panel->Open(1, false);
    // A second Open while open changes nothing: page 1 stays requested.
    m_Panel->Open(2, false);
    EXPECT_TRUE(m_Panel->IsBusy());
    EXPECT_FALSE(m_Canvas->get_enabled());
    // The frame was covered at once.
    EXPECT_FALSE(m_Panel->frame->IsAnimating());
    int fadeFrames = 0;
    float lastAlpha = -1;
    while (m_Panel->GetState() == InGameMenuPanel::kFadingIn && fadeFrames < 30) {
        Step();
        ++fadeFrames;
        if (m_Panel->GetState() != InGameMenuPanel::kFadingIn)
            break;
        // Only the frame's and the corners' alphas change; no page is shown yet.
        EXPECT_FALSE(Active());
        EXPECT_FALSE(m_Canvas->get_enabled());
        EXPECT_NEAR(fadeFrames * Game::kTick / InGameMenuPanel::kFadeTime, m_Panel->GetAlpha(), 1e-4f);
        EXPECT_NEAR(m_Panel->GetAlpha(), m_Group->get_alpha(), 1e-6f);
        EXPECT_GT(m_Panel->GetAlpha(), lastAlpha);
        lastAlpha = m_Panel->GetAlpha();
        for (const Ref<PanelPage>& page : m_Pages)
            EXPECT_TRUE(page->m_Calls.empty());
    }
    // 0.16667 s: the tenth frame, give or take the sum's rounding.
    EXPECT_GE(fadeFrames, 10);
    EXPECT_LE(fadeFrames, 11);
    EXPECT_EQ(InGameMenuPanel::kRevealing, m_Panel->GetState());
    EXPECT_TRUE(Active());
    EXPECT_TRUE(m_Canvas->get_enabled());
    EXPECT_EQ(1.0f, m_Panel->GetAlpha());
    EXPECT_EQ(1.0f, m_Group->get_alpha());
    EXPECT_EQ(std::vector<std::string>{"open 1"}, m_Pages[1]->m_Calls);
    EXPECT_TRUE(m_Pages[0]->m_Calls.empty());
    EXPECT_EQ(m_Pages[1].Get(), dynamic_cast<PanelPage*>(m_Panel->GetCurrentPage().Get()));
    // The reveal (0.25 s) brings the corners in with it.
    Step();
    EXPECT_GT(m_Panel->corners->GetProgress(), 0.0f);
    EXPECT_LT(m_Panel->corners->GetProgress(), 1.0f);
    const int reveal = StepUntilIdle();
    EXPECT_NEAR(0.25f / Game::kTick, reveal + 1, 1.5f);
    EXPECT_EQ(0.0f, m_Panel->corners->GetProgress());
    EXPECT_FALSE(m_Panel->IsBusy());
    // Every page is updated every frame, the hidden ones too.
    EXPECT_EQ(m_Pages[0]->m_Updates, m_Pages[1]->m_Updates);
    EXPECT_EQ(m_Pages[2]->m_Updates, m_Pages[1]->m_Updates);
    EXPECT_GE(m_Pages[0]->m_Updates, fadeFrames + reveal);
}

TEST_F(Panel, BackWaitsForTheRootThenCoversFadesOutAndMarksTheSettings)
{
    // Closing a closed panel does nothing.
    m_Panel->Close(false);
    EXPECT_EQ(InGameMenuPanel::kIdle, m_Panel->GetState());
    EXPECT_EQ(0, m_Root->m_Marks);
    m_Panel->Open(2, false);
    StepUntilIdle();
    ClearCalls();
    // Between pages the root refuses: nothing changes.
    m_Root->m_Switching = true;
    EXPECT_FALSE(m_Pages[2]->m_Owner->Back());
    EXPECT_TRUE(m_Root->m_Switches.empty());
    EXPECT_TRUE(m_Panel->IsOpen());
    m_Root->m_Switching = false;
    // Back asks the root for its settings list, which closes the panel, animated.
    EXPECT_TRUE(m_Pages[2]->m_Owner->Back());
    EXPECT_EQ(std::vector<int32_t>{1}, m_Root->m_Switches);
    EXPECT_FALSE(m_Panel->IsOpen());
    EXPECT_EQ(1, m_Root->m_Marks);
    EXPECT_EQ(InGameMenuPanel::kCovering, m_Panel->GetState());
    EXPECT_TRUE(m_Panel->frame->IsAnimating());
    int cover = 0;
    while (m_Panel->GetState() == InGameMenuPanel::kCovering && cover < 60) {
        EXPECT_TRUE(Active());
        Step();
        ++cover;
    }
    EXPECT_NEAR(0.25f / Game::kTick, cover, 1.5f);
    EXPECT_EQ(1.0f, m_Panel->corners->GetProgress());
    // The fade out: the page closed at once, the object off in every frame, the alphas down.
    int fade = 0;
    while (m_Panel->GetState() == InGameMenuPanel::kFadingOut && fade < 30) {
        Step();
        ++fade;
        EXPECT_FALSE(Active());
        EXPECT_EQ("close 1", m_Pages[2]->m_Calls.back());
        if (m_Panel->GetState() == InGameMenuPanel::kFadingOut) {
            EXPECT_NEAR(1 - fade * Game::kTick / InGameMenuPanel::kFadeTime, m_Panel->GetAlpha(), 1e-4f);
            EXPECT_NEAR(m_Panel->GetAlpha(), m_Group->get_alpha(), 1e-6f);
        }
    }
    EXPECT_GE(fade, 10);
    EXPECT_LE(fade, 11);
    EXPECT_FALSE(m_Panel->frame->IsVisible());
    EXPECT_EQ(0.0f, m_Panel->GetAlpha());
    EXPECT_EQ(0.0f, m_Group->get_alpha());
    EXPECT_FALSE(m_Panel->IsBusy());
    // Closing again, and a HideNow, change nothing more.
    m_Panel->Close(false);
    EXPECT_EQ(1, m_Root->m_Marks);
    m_Panel->HideNow();
    EXPECT_EQ(0.0f, m_Group->get_alpha());
}

} // namespace
} // namespace MenuUiTests
