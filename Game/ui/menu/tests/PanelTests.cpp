// The three menu panels as live objects under the overlay canvas, stepped from the player
// loop at the fixed step as the menu root steps its parts: each panel is a controller at its
// home off screen with a page canvas (recording pages, or the settings pages with their
// widgets) and a handle canvas holding the swipe panel, its two handles and three chaser
// arrows. Drags come from the shell's touches through the event system, its touch input
// module and the handle canvas's graphic raycaster.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Game/framework/save/SaveData.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/testing/TestBlinkGroup.h"
#include "Game/testing/TestFader.h"
#include "Game/testing/WindowObjects.h"
#include "Game/ui/common/CaptionPanel.h"
#include "Game/ui/common/CommandPanel.h"
#include "Game/ui/common/HeadingLabel.h"
#include "Game/ui/common/IPageSwitcher.h"
#include "Game/ui/common/MenuFrame.h"
#include "Game/ui/common/MenuItem.h"
#include "Game/ui/common/MenuSlider.h"
#include "Game/ui/common/MessageTicker.h"
#include "Game/ui/common/tests/MenuUiFixture.h"
#include "Game/ui/menu/ChaserGroup.h"
#include "Game/ui/menu/MenuController.h"
#include "Game/ui/menu/MenuSceneRoot.h"
#include "Game/ui/menu/SwipePanel.h"
#include "Game/ui/menu/pages/AdjustPage.h"
#include "Game/ui/menu/pages/ExtrasPage.h"
#include "Game/ui/menu/pages/InfoPage.h"
#include "Game/ui/menu/pages/MenuTopPage.h"
#include "Game/ui/menu/pages/OptionsPage.h"
#include "Game/ui/menu/pages/QualityPage.h"
#include "Game/ui/menu/pages/VolumePage.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Scripting/CueAudio/CueAudioPlayer.h"
#include "Scripting/CueAudio/CueAudioSheet.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/GraphicRaycaster.h"
#include "Scripting/UI/events/StandaloneInputModule.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/widgets/Slider.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace MenuUiTests {
namespace {

using Game::UI::MenuController;
using Game::UI::SwipePanel;
using GameTests::MakeUiChild;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::UI::Image;

// Scene parts 0 and 1 (the main menu and the corners) stand in as parts that do nothing.
class StillPart : public VorlaEngine::ScriptBehaviour, public virtual Game::UI::IScenePart
{
    TARNIC_CLASS(StillPart, VorlaEngine::ScriptBehaviour)

public:
    void Init() override {}
    void Exit() override {}
    void HideNow() override {}
    void Update(float) override {}
    void Open(int32_t, bool) override {}
    void Close(bool) override {}
    bool IsBusy() override { return false; }
};

// A page that logs what its owner asks ("open", "open now", "close", "close now").
class LogPage : public VorlaEngine::ScriptBehaviour, public virtual Game::UI::IMenuPage
{
    TARNIC_CLASS(LogPage, VorlaEngine::ScriptBehaviour)

public:
    // The owner as the reset page reaches it: its page switcher.
    void Init(Ref<Game::UI::IMenuOwner> owner) override
    {
        m_Switcher = dynamic_cast<Game::UI::IPageSwitcher*>(owner.Get());
    }
    void Exit() override {}
    bool Update(float) override { return true; }
    void Open(bool immediate) override { m_Log.push_back(immediate ? "open now" : "open"); }
    void Close(bool immediate) override { m_Log.push_back(immediate ? "close now" : "close"); }
    void OnButton(int32_t) override {}
    void OnSlider(int32_t, float) override {}
    bool IsBusy() override { return false; }

    // What the page was told, kept outside the managed object (the collector runs no
    // destructors, so a container member would never be freed).
    std::vector<std::string>& m_Log = LogOf(this);
    Game::UI::IPageSwitcher* m_Switcher = nullptr;

private:
    static std::vector<std::string>& LogOf(const LogPage* page)
    {
        static std::map<const LogPage*, std::vector<std::string>> logs;
        std::vector<std::string>& log = logs[page];
        log.clear();
        return log;
    }
};

} // namespace
} // namespace MenuUiTests

TARNIC_DEFINE_CLASS(MenuUiTests::StillPart, "MenuUiTests", "StillPart",
                    [](TarnicClassBuilder& b) { TARNIC_IMPLEMENTS(b, MenuUiTests::StillPart, Game::UI::IScenePart); })
TARNIC_DEFINE_CLASS(MenuUiTests::LogPage, "MenuUiTests", "LogPage",
                    [](TarnicClassBuilder& b) { TARNIC_IMPLEMENTS(b, MenuUiTests::LogPage, Game::UI::IMenuPage); })

namespace MenuUiTests {
namespace {

constexpr int kPanels = 3;
constexpr int kFrontLayer = MenuController::kFrontLayer;
// The panels' homes in canvas units: left, below, right of the screen.
const Vector2 kHomes[kPanels] = {Vector2(-640, 0), Vector2(0, -1136), Vector2(640, 0)};
// The closed-look handle of each panel, peeking 30 units into the screen.
const Vector2 kHandles[kPanels] = {Vector2(350, 0), Vector2(0, 598), Vector2(-350, 0)};

class MenuPanels : public MenuUiTest
{
protected:
    void SetUp() override
    {
        MenuUiTest::SetUp();
        m_Manager->m_Sound->m_Sheets = Array<Ref<CueAudio::CueAudioSheet>>::New(8);
        m_Font = FixedFont();
        ::GameObject* canvas = static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0]));
        m_Canvas = Rect(canvas)->get_gameObject();
        Ref<GameObject> events = Keep(MakeUiChild("Events", nullptr, Vector2(0, 0), Vector2(0, 0)));
        events->AddComponent<VorlaEngine::EventSystems::EventSystem>();
        events->AddComponent<VorlaEngine::EventSystems::TouchInputModule>();
        Ref<GameObject> rootObject = Keep(MakeUiChild("Menu Root", nullptr, Vector2(0, 0), Vector2(1, 1)));
        m_Root = rootObject->AddComponent<Game::UI::MenuSceneRoot>();
        m_Manager->m_Scenes->m_CurrentRoot = m_Root.Get();
        m_Root->parts = Array<Ref<Game::UI::IScenePart>>::New(2 + kPanels);
        for (int i = 0; i < 2; ++i)
            m_Root->parts[i] =
                MakeUiChild("Part", rootObject, Vector2(0, 0), Vector2(1, 1))->AddComponent<StillPart>().Get();
        m_Save = Game::GameManager::GetSaveData();
        m_Save->Reset();
    }
    void TearDown() override
    {
        for (auto& panel : m_Panels)
            panel = nullptr;
        for (auto& page : m_LogPages)
            page = nullptr;
        m_Root = nullptr;
        m_Canvas = nullptr;
        m_Save = nullptr;
        MenuUiTest::TearDown();
    }

    Ref<GameObject> Child(const char* name, Ref<GameObject> parent, Vector2 position, Vector2 size)
    {
        return MakeUiChild(name, parent, position, size);
    }
    Ref<Image> AddImage(Ref<GameObject> object)
    {
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        return object->AddComponent<Image>();
    }
    Ref<Game::TypewriterText> Line(Ref<GameObject> parent)
    {
        Ref<GameObject> object = Child("Line", parent, Vector2(0, 0), Vector2(300, 20));
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        Ref<VorlaEngine::UI::Text> text = object->AddComponent<VorlaEngine::UI::Text>();
        text->set_font(m_Font);
        text->set_fontSize(10);
        text->set_raycastTarget(false);
        return object->AddComponent<Game::TypewriterText>();
    }
    // A canvas taking input; in a world-space panel (m_WorldSpace) the panel's canvases are
    // roots in world space and the pages' canvases sort on their own.
    Ref<GameObject> AddCanvas(Ref<GameObject> object, bool panelRoot = false)
    {
        Ref<VorlaEngine::Canvas> canvas = object->AddComponent<VorlaEngine::Canvas>();
        if (m_WorldSpace && panelRoot)
            static_cast<::UI::Canvas*>(canvas->GetNativeObjectPtr())->SetRenderMode(::UI::Canvas::kWorldSpace);
        else if (m_WorldSpace)
            canvas->set_overrideSorting(true);
        object->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
        return object;
    }

    // Panel `index` with its canvases, frame, two command boxes and swipe panel; its pages
    // come from `addPages` (called with the page canvas), or three logging pages.
    template <class AddPages> void MakePanel(int index, AddPages addPages)
    {
        Ref<GameObject> panel =
            Keep(Child("Panel", m_WorldSpace ? nullptr : m_Canvas, kHomes[index], Vector2(640, 1136)));
        m_Panels[index] = panel->AddComponent<MenuController>();
        Ref<GameObject> pages = AddCanvas(Child("Pages", panel, Vector2(0, 0), Vector2(640, 1136)), true);
        addPages(pages);
        for (int i = 0; i < 2; ++i) {
            Ref<GameObject> box = Child("Command", pages, Vector2(0, -419), Vector2(240, 100));
            Ref<Game::UI::CommandPanel> command = box->AddComponent<Game::UI::CommandPanel>();
            command->bar = AddImage(Child("Bar", box, Vector2(0, 50), Vector2(0, 4)))->get_rectTransform();
            command->panel = AddImage(Child("Panel", box, Vector2(0, 0), Vector2(4, 38.5f)))->get_rectTransform();
            command->title = Line(box);
            command->body = Line(box);
            Child("Blink", box, Vector2(0, 0), Vector2(1, 1))->AddComponent<GameTests::TestBlinkGroup>();
        }
        Child("Frame", pages, Vector2(0, 0), Vector2(640, 1136))->AddComponent<Game::UI::MenuFrame>();
        Ref<GameObject> handles = AddCanvas(Child("Handles", panel, Vector2(0, 0), Vector2(640, 1136)), true);
        Ref<GameObject> swipe = Child("Swipe", handles, Vector2(0, 0), Vector2(640, 1136));
        Ref<SwipePanel> swipePanel = swipe->AddComponent<SwipePanel>();
        swipePanel->direction = index;
        AddImage(Child("Open Handle", swipe, kHandles[index], Vector2(60, 300)));
        AddImage(Child("Closed Handle", swipe, kHandles[index], Vector2(60, 300)))
            ->set_color(VorlaEngine::Color(0.2f, 0.6f, 1, 1));
        Ref<GameObject> chasers = Child("Chasers", swipe, kHandles[index], Vector2(60, 300));
        chasers->AddComponent<Game::UI::ChaserGroup>();
        for (int i = 0; i < 3; ++i)
            AddImage(Child("Arrow", chasers, Vector2(0, 100.0f * (i - 1)), Vector2(20, 20)))->set_raycastTarget(false);
        m_Root->parts[2 + index] = m_Panels[index].Get();
    }
    void MakeLogPanel(int index)
    {
        MakePanel(index, [this, index](Ref<GameObject> pages) {
            for (int i = 0; i < 3; ++i) {
                Ref<GameObject> page = AddCanvas(Child("Page", pages, Vector2(0, 0), Vector2(640, 1136)));
                m_LogPages[index * 3 + i] = page->AddComponent<LogPage>();
            }
        });
    }
    // Starts the panels as the root's start and first update do, then steps them as the
    // root does every frame.
    void Start()
    {
        for (int i = 0; i < kPanels; ++i)
            m_Panels[i]->Init();
        for (int i = 0; i < kPanels; ++i)
            m_Panels[i]->Close(true);
        Ref<Game::UI::MenuSceneRoot> root = m_Root;
        std::vector<Ref<MenuController>> panels(m_Panels, m_Panels + kPanels);
        gAfterUpdate = [root, panels] {
            root->SetStartBlocked(false);
            for (const Ref<MenuController>& panel : panels)
                panel->Update(Game::kTick);
        };
    }
    void Steps(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Step();
    }
    Ref<SwipePanel> Swipe(int index) { return m_Panels[index]->GetSwipePanel(); }
    bool ClosedLook(int index)
    {
        Ref<SwipePanel> swipe = Swipe(index);
        return swipe->handleObjects[1]->get_activeSelf() && !swipe->handleObjects[0]->get_activeSelf();
    }
    // Rests panel 0's swipe panel at progress p (left home at -640: x = -640 (1 - p)).
    void RestAt(float x)
    {
        Ref<SwipePanel> swipe = Swipe(0);
        swipe->position = swipe->goal = Vector3(x, 0, 0);
        swipe->velocity = Vector3(0, 0, 0);
        // A fresh glide: a rest away from both ends reports nothing.
        swipe->settled = false;
        Step();
    }
    // A finger in screen points: down at (x, y), `moves` moves of (dx, dy) one frame apart,
    // then up where it is.
    void Drag(float x, float y, float dx, float dy, int moves)
    {
        ShellInputTouch(1, 0, x, y);
        Step();
        for (int i = 1; i <= moves; ++i) {
            ShellInputTouch(1, 1, x + dx * i, y + dy * i);
            Step();
        }
        ShellInputTouch(1, 3, x + dx * moves, y + dy * moves);
        Step();
    }
    // The closed handle of panel 0 in screen points (375 x 667; the canvas has a unit a pixel).
    static constexpr float kLeftHandleX = (375.0f + (-640.0f + 350.0f)) / 2.0f;
    static constexpr float kMiddleY = 333.5f;

    Ref<VorlaEngine::Font> m_Font;
    Ref<GameObject> m_Canvas;
    Ref<Game::UI::MenuSceneRoot> m_Root;
    Ref<Game::SaveData> m_Save;
    Ref<MenuController> m_Panels[kPanels];
    Ref<LogPage> m_LogPages[kPanels * 3];
    bool m_WorldSpace = false;
};

TEST_F(MenuPanels, OpenAndCloseActOnceAndSetTheHandlesOfAllThreePanels)
{
    for (int i = 0; i < kPanels; ++i)
        MakeLogPanel(i);
    Start();
    for (int i = 0; i < kPanels; ++i) {
        EXPECT_FALSE(m_Panels[i]->IsOpen());
        EXPECT_TRUE(ClosedLook(i));
    }
    // Init opened page 0 and closed the others at once.
    EXPECT_EQ((std::vector<std::string>{"open now"}), m_LogPages[0]->m_Log);
    EXPECT_EQ((std::vector<std::string>{"close now"}), m_LogPages[1]->m_Log);
    m_LogPages[0]->m_Log.clear();

    m_Panels[0]->Open(0, true);
    m_Panels[0]->Open(1, true);
    EXPECT_TRUE(m_Panels[0]->IsOpen());
    EXPECT_EQ((std::vector<std::string>{"open now"}), m_LogPages[0]->m_Log);
    EXPECT_TRUE(m_Panels[0]->canvases[0]->get_enabled());
    for (int i = 0; i < kPanels; ++i) {
        EXPECT_FALSE(ClosedLook(i)) << i;
        EXPECT_EQ(SwipePanel::kHandleIdle, Swipe(i)->GetHandleState());
    }

    m_Panels[0]->Close(false);
    m_Panels[0]->Close(false);
    EXPECT_FALSE(m_Panels[0]->IsOpen());
    EXPECT_EQ((std::vector<std::string>{"open now", "close now"}), m_LogPages[0]->m_Log);
    EXPECT_FALSE(m_Panels[0]->canvases[0]->get_enabled());
    EXPECT_TRUE(m_Panels[0]->canvases[m_Panels[0]->canvases->get_Length() - 1]->get_enabled());
    for (int i = 0; i < kPanels; ++i) {
        EXPECT_TRUE(ClosedLook(i)) << i;
        // Animated: the closed handle slides in from its offset, then rests after 0.2 s.
        EXPECT_EQ(SwipePanel::kClosedHandleIn, Swipe(i)->GetHandleState());
        EXPECT_EQ(kHandles[i].x + 37.5f, Swipe(i)->handleRects[1]->get_anchoredPosition().x);
    }
    Steps(13);
    EXPECT_EQ(SwipePanel::kHandleIdle, Swipe(1)->GetHandleState());
    EXPECT_EQ(kHandles[1].x, Swipe(1)->handleRects[1]->get_anchoredPosition().x);
}

TEST_F(MenuPanels, TheCanvasesSortInFrontOnlyWhenTheProgressCrossesATenth)
{
    TagManager& tags = GetTagManager();
    if (!tags.IsSortingLayerIDValid(kFrontLayer))
        tags.AddSortingLayer("MenuFront", kFrontLayer);
    m_WorldSpace = true;
    for (int i = 0; i < kPanels; ++i)
        MakeLogPanel(i);
    Start();
    Ref<Array<Ref<VorlaEngine::Canvas>>> canvases = m_Panels[0]->canvases;
    const int count = canvases->get_Length();
    ASSERT_EQ(5, count);
    const auto layers = [&] {
        std::vector<std::pair<int, int>> sorted;
        for (int i = 0; i < count; ++i)
            sorted.emplace_back(canvases[i]->get_sortingLayerID(), canvases[i]->get_sortingOrder());
        return sorted;
    };
    const std::vector<std::pair<int, int>> start = layers();
    struct Case
    {
        float x;
        bool front;
    };
    // -640 (1 - p): p = 0.05, exactly 0.1, 0.2, exactly 0.1 again, 0.05.
    const Case cases[] = {{-608, false}, {-576, false}, {-512, true}, {-576, true}, {-608, false}};
    for (const Case& c : cases) {
        RestAt(c.x);
        EXPECT_EQ(c.front, m_Panels[0]->IsInFront()) << c.x;
    }
    RestAt(-512);
    std::vector<std::pair<int, int>> front = layers();
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(std::make_pair(kFrontLayer, i + 1 == count ? 220 : 200 + i), front[i]) << i;
    RestAt(-608);
    std::vector<std::pair<int, int>> back = layers();
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(std::make_pair(0, i + 1 == count ? 220 : 100 + i), back[i]) << i;
    EXPECT_NE(start, back);
    EXPECT_FALSE(m_Panels[0]->IsOpen());
    EXPECT_EQ((std::vector<std::string>{"open now"}), m_LogPages[0]->m_Log);
}

TEST_F(MenuPanels, BackReturnsToPageZeroThenSlidesThePanelHome)
{
    for (int i = 0; i < kPanels; ++i)
        MakeLogPanel(i);
    Start();
    m_Panels[0]->Open(0, true);
    RestAt(0);
    m_Panels[0]->SwitchPage(2, false);
    m_LogPages[0]->m_Log.clear();
    EXPECT_TRUE(m_Panels[0]->Back());
    EXPECT_EQ(m_LogPages[0].Get(), dynamic_cast<LogPage*>(m_Panels[0]->GetCurrentPage().Get()));
    EXPECT_EQ((std::vector<std::string>{"open"}), m_LogPages[0]->m_Log);
    Steps(30);
    EXPECT_TRUE(m_Panels[0]->IsOpen());
    EXPECT_EQ(0.0f, Swipe(0)->position.x);

    EXPECT_TRUE(m_Panels[0]->Back());
    Steps(90);
    EXPECT_FALSE(m_Panels[0]->IsOpen());
    EXPECT_NEAR(-640.0f, Swipe(0)->position.x, 1.0f);
    EXPECT_EQ(nullptr, m_Panels[0]->GetCurrentPage().Get());
}

TEST_F(MenuPanels, APageSwitchesPagesThroughItsOwner)
{
    for (int i = 0; i < kPanels; ++i)
        MakeLogPanel(i);
    Start();
    // Each page's owner is its own panel's controller, as its page switcher.
    for (int i = 0; i < kPanels * 3; ++i)
        EXPECT_EQ(static_cast<Game::UI::IPageSwitcher*>(m_Panels[i / 3].Get()), m_LogPages[i]->m_Switcher) << i;
    m_Panels[0]->Open(0, true);
    RestAt(0);
    m_LogPages[0]->m_Log.clear();
    m_LogPages[0]->m_Switcher->SwitchPage(2, false);
    EXPECT_EQ(m_LogPages[2].Get(), dynamic_cast<LogPage*>(m_Panels[0]->GetCurrentPage().Get()));
    EXPECT_EQ((std::vector<std::string>{"close now"}), m_LogPages[0]->m_Log);
    EXPECT_EQ("open", m_LogPages[2]->m_Log.back());
    EXPECT_TRUE(m_Panels[0]->IsOpen());
}

TEST_F(MenuPanels, ReleasesDecideBySpeedThenByDistanceAndReportOncePerGlide)
{
    for (int i = 0; i < kPanels; ++i)
        MakeLogPanel(i);
    Start();
    struct Case
    {
        const char* name;
        float step; // points per frame
        int moves;
        bool opens;
    };
    // A point (two pixels) moves the panel by 2 x 1136 / 1334 units; the distance decision
    // needs 320 units (the canvas scale is 1).
    const Case cases[] = {
        {"a slow drag past the distance", 1.5f, 160, true},
        {"a quick short flick", 12.0f, 4, true},
        {"a slow short drag", 1.0f, 60, false},
    };
    for (const Case& c : cases) {
        m_LogPages[0]->m_Log.clear();
        Drag(kLeftHandleX, kMiddleY, c.step, 0, c.moves);
        EXPECT_FALSE(Swipe(0)->IsDragging()) << c.name;
        EXPECT_EQ(c.opens, Swipe(0)->openGoal) << c.name;
        Steps(90);
        EXPECT_EQ(c.opens, m_Panels[0]->IsOpen()) << c.name;
        EXPECT_EQ(c.opens ? 1u : 0u, m_LogPages[0]->m_Log.size()) << c.name;
        EXPECT_NEAR(c.opens ? 0.0f : -640.0f, Swipe(0)->position.x, 1.0f) << c.name;
        if (c.opens) {
            m_Panels[0]->Close(true);
            Swipe(0)->SetOpen(false);
            Steps(90);
        }
    }
}

TEST_F(MenuPanels, AReleaseAtTheFlickSpeedItselfFallsThroughToTheDistance)
{
    for (int i = 0; i < kPanels; ++i)
        MakeLogPanel(i);
    Start();
    Ref<SwipePanel> swipe = Swipe(0);
    const float scale = swipe->unitScale;
    struct Case
    {
        float mean;
        float x;
        bool opens;
    };
    // Samples (0, 0, 3m) give a mean progress per frame of exactly m.
    const float edge = SwipePanel::kFlickSpeed;
    ASSERT_EQ(edge, (edge * 3.0f) / 3.0f);
    const Case cases[] = {
        {edge, -640.0f + 300 * scale, false},
        {edge, -640.0f + 330 * scale, true},
        {edge * 1.01f, -640.0f + 10 * scale, true},
        {-edge * 1.01f, -640.0f + 330 * scale, false},
    };
    Ref<VorlaEngine::EventSystems::PointerEventData> pointer =
        TarnicNew<VorlaEngine::EventSystems::PointerEventData>(VorlaEngine::EventSystems::EventSystem::get_current());
    for (const Case& c : cases) {
        swipe->openGoal = false;
        swipe->dragging = true;
        swipe->position = Vector3(c.x, 0, 0);
        swipe->progressSamples[0] = 0;
        swipe->progressSamples[1] = 0;
        swipe->progressSamples[2] = c.mean * 3.0f;
        swipe->HandleDragEnd(pointer);
        EXPECT_EQ(c.opens, swipe->openGoal) << c.mean << " " << c.x;
        EXPECT_FALSE(swipe->IsDragging());
    }
}

// The device generation the quality page reads, in place of the shell's.
int32_t gDeviceGeneration = 31;
int32_t TestDeviceGeneration()
{
    return gDeviceGeneration;
}

// The settings panel with its pages and their widgets: 0 top, 1 options, 2 adjust,
// 3 quality, 4 volume, 5 extras, 6 information, and a stand-in for page 7 (the reset).
class SettingsPages : public MenuPanels
{
protected:
    void SetUp() override
    {
        MenuPanels::SetUp();
        for (int i = 0; i < 2; ++i)
            m_Manager->m_States->m_States[i] = m_Driver->get_gameObject()->AddComponent<GameTests::TestFader>().Get();
        m_Root->eventSystem = VorlaEngine::EventSystems::EventSystem::get_current();
        gDeviceGeneration = 31;
        // Players for the volumes and the music fade (no sheet is loaded: no cue sounds).
        m_Manager->m_Sound->m_SePlayer = TarnicNew<CueAudio::CueAudioPlayer>();
        m_Manager->m_Sound->m_VoicePlayer = TarnicNew<CueAudio::CueAudioPlayer>();
        m_Manager->m_Sound->m_BgmPlayer = TarnicNew<CueAudio::CueAudioPlayer>();
        m_Manager->m_Sound->m_BgmPlayer->AttachFader();
        tarnic_add_internal_call("VorlaEngine.iOS.Device::get_generation()",
                                 reinterpret_cast<const void*>(&TestDeviceGeneration));
    }
    void TearDown() override
    {
        m_Top = nullptr;
        m_Options = nullptr;
        m_Adjust = nullptr;
        m_Quality = nullptr;
        m_Volume = nullptr;
        m_Extras = nullptr;
        // The players give their library references back.
        for (Ref<CueAudio::CueAudioPlayer> player :
             {m_Manager->m_Sound->m_SePlayer, m_Manager->m_Sound->m_VoicePlayer, m_Manager->m_Sound->m_BgmPlayer}) {
            if (player)
                player->Dispose();
        }
        MenuPanels::TearDown();
    }
    Ref<Game::UI::MenuItem> Item(Ref<GameObject> page, float y)
    {
        Ref<GameObject> object = Child("Item", page, Vector2(0, y), Vector2(300, 60));
        Ref<Game::UI::MenuItem> item = object->AddComponent<Game::UI::MenuItem>();
        item->image = AddImage(Child("Bar", object, Vector2(0, 0), Vector2(300, 60)));
        item->label = Line(object);
        return item;
    }
    Ref<Game::UI::MenuSlider> Slider(Ref<GameObject> page, float y, float maximum)
    {
        Ref<GameObject> object = Child("Row", page, Vector2(0, y), Vector2(400, 60));
        Ref<Game::UI::MenuSlider> row = object->AddComponent<Game::UI::MenuSlider>();
        row->bar = AddImage(Child("Bar", object, Vector2(0, 20), Vector2(360, 6)))->get_rectTransform();
        row->frame = AddImage(Child("Frame", object, Vector2(0, 0), Vector2(320, 40)))->get_rectTransform();
        row->label = Line(object);
        Ref<GameObject> track = Child("Slider", object, Vector2(0, 0), Vector2(300, 40));
        Ref<VorlaEngine::UI::Slider> slider = track->AddComponent<VorlaEngine::UI::Slider>();
        slider->set_wholeNumbers(true);
        slider->set_maxValue(maximum);
        slider->get_onValueChanged()->AddListener(TarnicNewDelegate<VorlaEngine::UI::Slider::ValueChangedEvent::Action,
                                                                    &Game::UI::MenuSlider::OnValueChanged>(row));
        return row;
    }
    void Heading(Ref<GameObject> page)
    {
        Ref<GameObject> object = Child("Heading", page, Vector2(0, 450), Vector2(300, 40));
        Ref<Game::UI::HeadingLabel> heading = object->AddComponent<Game::UI::HeadingLabel>();
        heading->bar = AddImage(Child("Bar", object, Vector2(0, 0), Vector2(200, 30)))->get_rectTransform();
        heading->typewriter = Line(object);
    }
    void Caption(Ref<GameObject> page, float y)
    {
        Ref<GameObject> object = Child("Caption", page, Vector2(0, y), Vector2(400, 80));
        Ref<Game::UI::CaptionPanel> caption = object->AddComponent<Game::UI::CaptionPanel>();
        caption->bars[0] = AddImage(Child("Bar A", object, Vector2(0, 10), Vector2(300, 20)))->get_rectTransform();
        caption->bars[1] = AddImage(Child("Bar B", object, Vector2(0, -10), Vector2(300, 20)))->get_rectTransform();
        caption->secondBar = AddImage(Child("Second", object, Vector2(0, -30), Vector2(200, 20)))->get_rectTransform();
        caption->line1 = Line(object);
        caption->line2 = Line(object);
    }
    Ref<GameObject> Page(Ref<GameObject> pages)
    {
        return AddCanvas(Child("Page", pages, Vector2(0, 0), Vector2(640, 1136)));
    }
    void Build()
    {
        MakePanel(0, [this](Ref<GameObject> pages) {
            Ref<GameObject> top = Page(pages);
            m_Top = top->AddComponent<Game::UI::MenuTopPage>();
            for (int k = 0; k < 5; ++k)
                Item(top, 200.0f - 100.0f * k);
            Ref<GameObject> ticker = Child("Ticker", top, Vector2(0, 500), Vector2(640, 50));
            ticker->AddComponent<Game::UI::MessageTicker>()->bar =
                AddImage(Child("Bar", ticker, Vector2(0, 0), Vector2(640, 40)))->get_rectTransform();
            ticker->GetComponent<Game::UI::MessageTicker>()->icons = Array<Ref<VorlaEngine::Transform>>::New(0);
            Line(ticker);

            Ref<GameObject> options = Page(pages);
            m_Options = options->AddComponent<Game::UI::OptionsPage>();
            Heading(options);
            for (int i = 0; i < 3; ++i)
                Caption(options, 300.0f - 200.0f * i);
            for (int k = 0; k < 6; ++k)
                Item(options, 250.0f - 80.0f * k);

            Ref<GameObject> adjust = Page(pages);
            m_Adjust = adjust->AddComponent<Game::UI::AdjustPage>();
            Heading(adjust);
            Slider(adjust, 300, 10);
            Slider(adjust, 100, 10);
            for (int i = 0; i < 2; ++i)
                Caption(adjust, 200.0f - 200.0f * i);
            for (int k = 0; k < 4; ++k)
                Item(adjust, 0.0f - 80.0f * k);

            Ref<GameObject> quality = Page(pages);
            m_Quality = quality->AddComponent<Game::UI::QualityPage>();
            Heading(quality);
            Caption(quality, 200);
            Slider(quality, 0, 3);

            Ref<GameObject> volume = Page(pages);
            m_Volume = volume->AddComponent<Game::UI::VolumePage>();
            Heading(volume);
            for (int i = 0; i < 3; ++i) {
                Caption(volume, 300.0f - 200.0f * i);
                Slider(volume, 250.0f - 200.0f * i, 10);
            }

            Ref<GameObject> extras = Page(pages);
            m_Extras = extras->AddComponent<Game::UI::ExtrasPage>();
            Heading(extras);
            for (int i = 0; i < 3; ++i) {
                Caption(extras, 300.0f - 200.0f * i);
                Item(extras, 250.0f - 200.0f * i);
            }

            Page(pages)->AddComponent<Game::UI::InfoPage>();
            m_LogPages[0] = Page(pages)->AddComponent<LogPage>();
        });
        MakeLogPanel(1);
        MakeLogPanel(2);
        Start();
    }
    // Panel 0 open at once with page `index` shown.
    void OpenAt(int index, bool immediate)
    {
        m_Panels[0]->Open(0, true);
        RestAt(0);
        if (index != 0)
            m_Panels[0]->SwitchPage(index, immediate);
    }
    Ref<Game::UI::IMenuPage> Current() { return m_Panels[0]->GetCurrentPage(); }
    Ref<Game::UI::IMenuPage> Page(int index) { return m_Panels[0]->GetPage(index); }

    Ref<Game::UI::MenuTopPage> m_Top;
    Ref<Game::UI::OptionsPage> m_Options;
    Ref<Game::UI::AdjustPage> m_Adjust;
    Ref<Game::UI::QualityPage> m_Quality;
    Ref<Game::UI::VolumePage> m_Volume;
    Ref<Game::UI::ExtrasPage> m_Extras;
};

TEST_F(SettingsPages, ATouchWhileAPageAnimatesActsOnlyOnTheExtrasQualityAndInformationPages)
{
    Build();
    struct Case
    {
        int page;
        int button;
        int leadsTo;
        bool actsWhileOpening;
    };
    const Case cases[] = {
        {0, 1, 1, false}, // top: item 1 opens the options
        {1, 1, 0, false}, // options: back
        {2, 1, 0, false}, // adjust: back
        {4, 1, 0, false}, // volume: back
        {3, 1, 0, true},  // quality: back
        {5, 0, 0, true},  // extras: back
        {6, 0, 5, true},  // information: back to the extras
    };
    for (const Case& c : cases) {
        OpenAt(0, true);
        m_Panels[0]->SwitchPage(c.page, false);
        Page(c.page)->OnButton(c.button);
        EXPECT_EQ(Page(c.actsWhileOpening ? c.leadsTo : c.page).Get(), Current().Get()) << c.page;
        m_Panels[0]->SwitchPage(c.page, false);
        Steps(90);
        EXPECT_FALSE(Page(c.page)->IsBusy()) << c.page;
        Page(c.page)->OnButton(c.button);
        EXPECT_EQ(Page(c.leadsTo).Get(), Current().Get()) << c.page;
        m_Panels[0]->Close(true);
    }
}

TEST_F(SettingsPages, TheTopPagesItemsOpenAStepApartAndItsFirstItemTappedOpensTheOptions)
{
    Build();
    // The panel dragged from its home to the centre and released.
    Drag(kLeftHandleX, kMiddleY, 1.5f, 0, 160);
    Steps(60);
    ASSERT_TRUE(m_Panels[0]->IsOpen());
    EXPECT_EQ(Page(0).Get(), Current().Get());
    // Back from a sub-page opens the top page animated: item k waits k steps.
    m_Panels[0]->SwitchPage(5, true);
    m_Panels[0]->Back();
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(-k * 0.133336f, m_Top->items[k]->timer) << k;
    Steps(90);
    // Item 0 sits at (0, 200) on the 750 x 1334 screen, a unit a pixel.
    ShellInputTouch(1, 0, 187.5f, (667.0f - 200.0f) / 2.0f);
    Step();
    ShellInputTouch(1, 3, 187.5f, (667.0f - 200.0f) / 2.0f);
    Steps(2);
    EXPECT_EQ(Page(1).Get(), Current().Get());
}

TEST_F(SettingsPages, TheSettingsPagesStoreWhatThePlayReads)
{
    Build();
    // Adjust: slider v stores 0.1 v + 0.5 and 0.2 v.
    OpenAt(2, true);
    m_Adjust->sliders[0]->SetValue(3);
    m_Adjust->sliders[1]->SetValue(4);
    EXPECT_FLOAT_EQ(0.8f, m_Save->optionScale);
    EXPECT_FLOAT_EQ(0.8f, m_Save->optionLevel);
    // Outside the menu scene the dialogue pair refuses; in it, it stores.
    m_Manager->m_Scenes->m_SceneIndex = 4;
    m_Adjust->OnButton(5);
    EXPECT_TRUE(m_Save->gameOption);
    m_Manager->m_Scenes->m_SceneIndex = 2;
    m_Adjust->OnButton(5);
    EXPECT_FALSE(m_Save->gameOption);
    m_Adjust->OnButton(3);
    EXPECT_FALSE(m_Save->fireOption);
    m_Adjust->OnButton(2);
    EXPECT_TRUE(m_Save->fireOption);

    // Options: item 4 sets the answered flag; the reset keeps it.
    m_Panels[0]->SwitchPage(1, true);
    m_Save->flags[6] = false;
    m_Options->OnButton(4);
    EXPECT_TRUE(m_Save->flags[6]);
    m_Options->OnButton(5);
    m_Options->OnButton(3);
    EXPECT_FALSE(m_Save->optionFlag1);
    EXPECT_EQ(1, m_Save->controlMode);
    m_Options->OnButton(0);
    EXPECT_TRUE(m_Save->optionFlag1);
    EXPECT_EQ(0, m_Save->controlMode);
    EXPECT_TRUE(m_Save->flags[6]);

    // Volume: each voice change takes the next of the four samples; the volumes reach the
    // sound service.
    m_Panels[0]->SwitchPage(4, true);
    // (Shown at once, the page is not busy: setting the stored values is a change too.)
    const int start = m_Volume->voiceSampleIndex;
    for (int i = 0; i < 5; ++i) {
        m_Volume->sliders[2]->SetValue(static_cast<float>(i + 3));
        EXPECT_EQ((start + i + 1) % 4, m_Volume->voiceSampleIndex) << i;
    }
    m_Volume->sliders[0]->SetValue(2);
    EXPECT_FLOAT_EQ(0.2f, m_Save->musicVolume);
    EXPECT_FLOAT_EQ(0.7f, m_Save->voiceVolume);
    EXPECT_FLOAT_EQ(0.2f, m_Manager->m_Sound->m_BgmVolume);
    EXPECT_FLOAT_EQ(0.7f, m_Manager->m_Sound->m_VoiceVolume);
    m_Volume->OnButton(0);
    EXPECT_FLOAT_EQ(0.4f, m_Save->musicVolume);
    EXPECT_FLOAT_EQ(4.0f, m_Volume->sliders[0]->GetValue());

    // Quality on a newer device: up to 3, the reset back to 1.
    m_Panels[0]->SwitchPage(3, true);
    m_Quality->slider->SetValue(3);
    EXPECT_EQ(3, m_Save->qualityLevel);
    m_Quality->OnButton(0);
    EXPECT_EQ(1, m_Save->qualityLevel);
}

TEST_F(SettingsPages, OnAnOlderDeviceTheQualityStopsAtOne)
{
    gDeviceGeneration = 20;
    Build();
    OpenAt(3, true);
    m_Quality->slider->SetValue(3);
    EXPECT_EQ(1, m_Save->qualityLevel);
    m_Quality->OnButton(0);
    EXPECT_EQ(1, m_Save->qualityLevel);
}

TEST_F(SettingsPages, TheStaffRollItemFadesToWhiteAndLeavesForTheStaffRoll)
{
    Build();
    OpenAt(5, true);
    // The loader holds the scene it runs (this test's root carries no scene-root tag).
    m_Manager->m_Scenes->m_CurrentRoot = m_Root.Get();
    m_Extras->OnButton(3);
    EXPECT_EQ(Game::UI::MenuSceneRoot::kLeavingForEnding, m_Root->GetState());
    EXPECT_EQ(1, dynamic_cast<GameTests::TestFader*>(m_Manager->m_States->m_States[0].Get())->m_Last);
    EXPECT_FALSE(m_Root->eventSystem->get_enabled());
}

} // namespace
} // namespace MenuUiTests
