// The pause menu, the resume countdown and the panel stack as live scene objects, the menu
// ticked by the driver in the player loop with the frame's touch flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/hud/RotatingGaugeRing.h"
#include "Game/InGame/hud/SpriteGauge.h"
#include "Game/InGame/panels/PanelStack.h"
#include "Game/InGame/panels/PauseMenu.h"
#include "Game/InGame/panels/ResumeCountdown.h"
#include "Game/InGame/panels/TouchButtons.h"
#include "Game/InGame/panels/tests/PanelFixture.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/data/DataAsset.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/testing/SoundRequestLog.h"
#include "Game/testing/WindowObjects.h"
#include "Game/ui/common/IScenePart.h"
#include "Game/ui/common/UIWindow.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/player/resources/ResourceManager.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace PanelTests {

// A menu page standing for the options panel: busy for `m_BusyFrames` updates after an
// animated close, as the panel's cover and fade are.
class SlowPart : public VorlaEngine::ScriptBehaviour, public virtual Game::UI::IScenePart
{
    TARNIC_CLASS_WITH_CTORS(SlowPart, VorlaEngine::ScriptBehaviour)
    SlowPart() = default;
    void Init() override {}
    void Exit() override {}
    void HideNow() override {}
    void Update(float) override
    {
        if (m_Left > 0)
            --m_Left;
    }
    void Open(int32_t, bool) override {}
    void Close(bool immediate) override
    {
        m_AnimatedCloses += immediate ? 0 : 1;
        m_Left = immediate ? 0 : m_BusyFrames;
    }
    bool IsBusy() override { return m_Left > 0; }

    int m_BusyFrames = 25;
    int m_Left = 0;
    int m_AnimatedCloses = 0;
};

} // namespace PanelTests

TARNIC_DEFINE_CLASS(PanelTests::SlowPart, "PanelTests", "SlowPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PanelTests::SlowPart, Game::UI::IScenePart);
    TarnicAddConstructor<PanelTests::SlowPart>(b);
})

namespace PanelTests {
namespace {

using Game::InGame::NumberButton;
using Game::InGame::PanelStack;
using Game::InGame::PauseMenu;
using Game::InGame::ResumeCountdown;
using Game::InGame::StackPanel;
using VorlaEngine::GameObject;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Transform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Button i of a page sits at (0, kTop - kStep * i), 200 x 80.
constexpr float kTop = 300;
constexpr float kStep = 100;
constexpr float kOff = 400;

class Pause : public PanelScene
{
protected:
    void SetUp() override
    {
        PanelScene::SetUp();
        Game::InGame::InGameSystem::GetStatics().control->pauseAllowed = true;
        Ref<GameObject> root = NewObject("Pause Menu");
        Ref<Transform> t = root->get_transform();
        m_Menu = AddScript<PauseMenu>(root);
        m_Menu->overlay = NewObject("Overlay", t)->AddComponent<SpriteRenderer>();
        m_Menu->pageObjects = Array<Ref<GameObject>>::New(PauseMenu::kPageCount);
        const int32_t buttons[PauseMenu::kPageCount] = {6, 4, 0};
        for (int32_t page = 0; page < PauseMenu::kPageCount; ++page) {
            Ref<GameObject> object = NewObject("Page", t);
            m_Menu->pageObjects[page] = object;
            for (int32_t i = 0; i < buttons[page]; ++i) {
                Ref<NumberButton> button = Child<NumberButton>("Button", object->get_transform());
                button->m_Size = Vector2(200, 80);
                button->get_transform()->set_position(Vector3(0, kTop - kStep * i, 0));
            }
        }
        AddPageParts();
        ListWindow();
        root->set_layer(kMenuLayer);
        // The status bar's play layer, as the data builder stores it.
        if (!GetTagManager().IsSortingLayerIDValid(kPlayLayer))
            GetTagManager().AddSortingLayer("Play", kPlayLayer);
        {
            // Without a window prefab among the resources quit asks nothing: an error says so.
            LogCapture log;
            m_Menu->Init(Game::ObjectId(78));
            EXPECT_EQ(!m_Resources, log.Contains("PauseMenu: the window prefab \"UI/ConfirmWindow\""));
            EXPECT_TRUE(log.Contains("PauseMenu: page 0 has no menu page"));
        }
        m_Driver->m_Actor = m_Menu;
        m_Menu->Activate(0, 0, 0, 0);
    }
    void TearDown() override
    {
        m_Menu = nullptr;
        if (m_Resources) {
            SetManagerInContext(ManagerContext::kResourceManager, m_SavedResources);
            DestroySingleObject(m_Resources);
            m_Resources = nullptr;
        }
        PanelScene::TearDown();
    }
    virtual void AddPageParts() {}
    virtual void ListWindow() {}
    bool PageShown(int32_t page) { return m_Menu->pageObjects[page]->get_activeSelf(); }
    void Tap(int32_t button)
    {
        Touch(Game::kTouchDown | Game::kTouchBegan, 0, kTop - kStep * button);
        Frame(1.0 / 60);
        Touch(0);
        Frame(1.0 / 60);
    }
    void Idle()
    {
        Frames(10);
        ASSERT_EQ(PauseMenu::kIdle, m_Menu->get_State());
    }

    static constexpr int32_t kMenuLayer = 9;
    static constexpr uint32_t kPlayLayer = Game::InGame::InGameControl::kStatusBarPlayLayer;
    Ref<PauseMenu> m_Menu;
    ResourceManager* m_Resources = nullptr;
    ::Object* m_SavedResources = nullptr;
};

// The confirmation window listed among the resources as its prefab holds it: a canvas at
// sorting order 10 with the frame's four corner quads at 11.
class PauseWithWindow : public Pause
{
protected:
    static constexpr int32_t kCanvasOrder = 10;
    void ListWindow() override
    {
        GameTests::WindowObjects made = GameTests::MakeWindowObjects();
        made.root->AddComponent<VorlaEngine::Canvas>()->set_sortingOrder(kCanvasOrder);
        for (Ref<GameTests::TestPanelDecoration>& corner : made.corners)
            corner->get_gameObject()->AddComponent<SpriteRenderer>()->set_sortingOrder(kCanvasOrder + 1);
        made.root->SetActive(false);
        m_SavedResources = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        m_Resources = static_cast<ResourceManager*>(
            CreateObjectByClassID(ResourceManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Resources->AddResource("ui/confirmwindow", made.root->GetInstanceID());
        SetManagerInContext(ManagerContext::kResourceManager, m_Resources);
        Game::SoundService::SetRequestObserver(&m_Sounds);
    }
    void TearDown() override
    {
        Game::SoundService::SetRequestObserver(nullptr);
        Pause::TearDown();
    }
    GameTests::SoundRequestLog m_Sounds;
};

TEST_F(PauseWithWindow, TheQuitQuestionDrawsOverTheMenuWithItsCornersOverItsCanvas)
{
    Ref<Game::UI::UIWindow> window = m_Menu->get_Window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->IsOpen());
    Ref<GameObject> copy = window->get_gameObject();
    EXPECT_TRUE(copy->get_transform()->IsChildOf(m_Menu->get_transform()));
    Ref<VorlaEngine::Canvas> canvas = copy->GetComponent<VorlaEngine::Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(PauseMenu::kWindowSortingOrder, canvas->get_sortingOrder());
    Ref<Array<Ref<SpriteRenderer>>> corners = copy->GetComponentsInChildren<SpriteRenderer>(true);
    ASSERT_EQ(4, corners->get_Length());
    for (int32_t i = 0; i < corners->get_Length(); ++i) {
        SCOPED_TRACE(i);
        // Still one above the canvas, as in the prefab, and drawn by the menu's camera.
        EXPECT_EQ(PauseMenu::kWindowSortingOrder + 1, corners[i]->get_sortingOrder());
        EXPECT_EQ(kMenuLayer, corners[i]->get_gameObject()->get_layer());
    }
    EXPECT_EQ(kMenuLayer, copy->get_layer());
    // The menu's dimming, its buttons and its window draw over the field's bullets and items.
    EXPECT_EQ(kPlayLayer, static_cast<uint32_t>(canvas->get_sortingLayerID()));
    Ref<Array<Ref<VorlaEngine::Renderer>>> renderers = m_Menu->GetComponentsInChildren<VorlaEngine::Renderer>(true);
    ASSERT_GE(renderers->get_Length(), 5);
    for (int32_t i = 0; i < renderers->get_Length(); ++i)
        EXPECT_EQ(kPlayLayer, static_cast<uint32_t>(renderers[i]->get_sortingLayerID()));

    Idle();
    Tap(PauseMenu::kQuit);
    EXPECT_EQ(PauseMenu::kConfirming, m_Menu->get_State());
    EXPECT_TRUE(window->IsOpen());
    EXPECT_EQ(tarnic_string_to_utf8(Game::GameConfig::GetDialogs()[PauseMenu::kQuitMessage].message.Get()),
              tarnic_string_to_utf8(window->message->get_text().Get()));
    Frames(30);
    EXPECT_EQ(Game::UI::UIWindow::kOpen, window->GetState());
    // Cancel closes the window, which tells nobody again, and the menu takes touches again.
    m_Sounds.Clear();
    m_Menu->OnConfirm(Game::UI::UIWindow::kCancel);
    EXPECT_EQ(PauseMenu::kIdle, m_Menu->get_State());
    EXPECT_EQ((std::vector<int32_t>{PauseMenu::kCancelCue}), m_Sounds.CuesOf(m_Sounds.kEffect));
    Frames(30);
    EXPECT_FALSE(window->IsOpen());
    EXPECT_EQ(PauseMenu::kIdle, m_Menu->get_State());

    // Asked again, the player's tap on decide quits to the title.
    Tap(PauseMenu::kQuit);
    Frames(30);
    ASSERT_EQ(Game::UI::UIWindow::kOpen, window->GetState());
    Touch(Game::kTouchDown | Game::kTouchBegan, 150, -40);
    Frame(1.0 / 60);
    Touch(0);
    Frame(1.0 / 60);
    EXPECT_EQ(PauseMenu::kQuitting, m_Menu->get_State());
    EXPECT_EQ(Game::InGame::InGameControl::kToTitle, Game::InGame::InGameSystem::GetStatics().control->state);
    Frames(30);
    EXPECT_FALSE(window->IsOpen());
}

TEST_F(Pause, OpensOverTheFadeToTheDimOverlayWithTheMainPage)
{
    EXPECT_EQ(PauseMenu::kOpening, m_Menu->get_State());
    Frames(4);
    const float partway = m_Menu->overlay->get_color().a;
    EXPECT_GT(partway, 0.1f);
    EXPECT_LT(partway, 0.65f);
    Frames(6);
    EXPECT_EQ(PauseMenu::kIdle, m_Menu->get_State());
    EXPECT_FLOAT_EQ(PauseMenu::kOverlayAlpha, m_Menu->overlay->get_color().a);
    EXPECT_EQ(PauseMenu::kMainPage, m_Menu->get_CurrentPage());
    EXPECT_TRUE(PageShown(0));
    EXPECT_FALSE(PageShown(1));
    EXPECT_FALSE(PageShown(2));
}

TEST_F(Pause, ATouchSelectsOnlyOnAButtonAndADragOffGivesNoClick)
{
    Idle();
    // Off every button: nothing is selected and the lift does nothing.
    Touch(Game::kTouchDown | Game::kTouchBegan, 0, -kOff);
    Frame(1.0 / 60);
    EXPECT_EQ(-1, m_Menu->get_Selected());
    Touch(0);
    Frame(1.0 / 60);
    EXPECT_EQ(PauseMenu::kIdle, m_Menu->get_State());
    // Retry pressed, dragged off and lifted: released, no retry.
    Touch(Game::kTouchDown | Game::kTouchBegan, 0, kTop - kStep * static_cast<int32_t>(PauseMenu::kRetry));
    Frame(1.0 / 60);
    EXPECT_EQ(PauseMenu::kRetry, m_Menu->get_Selected());
    Touch(Game::kTouchDown, 0, -kOff);
    Frame(1.0 / 60);
    EXPECT_EQ(-1, m_Menu->get_Selected());
    Touch(0);
    Frame(1.0 / 60);
    EXPECT_FALSE(m_Menu->get_RetryRequested());
    // A tap on retry asks for the restart the menu's removal brings.
    Tap(PauseMenu::kRetry);
    EXPECT_TRUE(m_Menu->get_RetryRequested());
    EXPECT_FALSE(Game::InGame::InGameSystem::GetStatics().control->paused);
}

TEST_F(Pause, ButtonsSwitchPagesAndTheOptionsPanelClosesFirst)
{
    Ref<Game::InGame::InGameControl> control = Game::InGame::InGameSystem::GetStatics().control;
    Idle();
    // Items without an action only answer with the cancel cue.
    Tap(3);
    EXPECT_EQ(PauseMenu::kIdle, m_Menu->get_State());
    EXPECT_EQ(PauseMenu::kMainPage, m_Menu->get_CurrentPage());

    Tap(PauseMenu::kSettings);
    Idle();
    EXPECT_EQ(PauseMenu::kSettingsPage, m_Menu->get_CurrentPage());
    EXPECT_FALSE(PageShown(0));
    EXPECT_TRUE(PageShown(1));

    // An option opens the panel over the settings page and locks the pause button.
    Tap(1);
    EXPECT_EQ(PauseMenu::kOptionsPage, m_Menu->get_CurrentPage());
    EXPECT_FALSE(control->pauseAllowed);
    Frames(2);
    EXPECT_EQ(PauseMenu::kOptionsOpen, m_Menu->get_State());
    EXPECT_FALSE(m_Menu->IsBusy());
    EXPECT_TRUE(PageShown(1));
    EXPECT_TRUE(PageShown(2));

    // Whatever page is asked for, the panel closes first; the page under it stays open.
    struct Case
    {
        int32_t asked;
    } cases[] = {{PauseMenu::kSettingsPage}, {PauseMenu::kMainPage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        if (m_Menu->get_CurrentPage() != PauseMenu::kOptionsPage) {
            m_Menu->ShowPage(PauseMenu::kOptionsPage, 0);
            Frames(2);
        }
        m_Menu->settingsChanged = true;
        m_Menu->ShowPage(c.asked, 0);
        EXPECT_FALSE(m_Menu->settingsChanged);
        EXPECT_EQ(PauseMenu::kOptionsClosing, m_Menu->get_State());
        EXPECT_EQ(c.asked, m_Menu->get_CurrentPage());
        EXPECT_FALSE(PageShown(2));
        Frames(2);
        EXPECT_EQ(PauseMenu::kIdle, m_Menu->get_State());
        EXPECT_TRUE(control->pauseAllowed);
        EXPECT_TRUE(PageShown(1));
    }

    // Back on the settings page returns to the main page; it writes the save file only when
    // the panel noted a change since the page opened.
    const std::string saveFile = tarnic_string_to_utf8(Save()->GetFilePath().Get());
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        std::remove(saveFile.c_str());
        m_Menu->ShowPage(PauseMenu::kMainPage, 0);
        Idle();
        m_Menu->MarkSettingsChanged();
        m_Menu->ShowPage(PauseMenu::kSettingsPage, 0);
        Idle();
        EXPECT_FALSE(m_Menu->settingsChanged) << "a page change clears the note";
        if (changed)
            m_Menu->MarkSettingsChanged();
        Tap(PauseMenu::kBackButton);
        Idle();
        EXPECT_EQ(changed, std::ifstream(saveFile).good());
        EXPECT_EQ(PauseMenu::kMainPage, m_Menu->get_CurrentPage());
        EXPECT_TRUE(PageShown(0));
        EXPECT_FALSE(PageShown(1));
    }
    std::remove(saveFile.c_str());
}

TEST_F(Pause, QuitWaitsForTheAnswerAndCancelReturnsToTheMenu)
{
    Idle();
    Tap(PauseMenu::kQuit);
    EXPECT_EQ(PauseMenu::kConfirming, m_Menu->get_State());
    // No touch reaches the buttons while the question is up.
    Tap(PauseMenu::kRetry);
    EXPECT_FALSE(m_Menu->get_RetryRequested());
    m_Menu->OnConfirm(Game::UI::UIWindow::kCancel);
    EXPECT_EQ(PauseMenu::kIdle, m_Menu->get_State());
    m_Menu->OnConfirm(7);
    EXPECT_EQ(PauseMenu::kIdle, m_Menu->get_State());
}

// The menu and the countdown as the game shows them: display-pool rows 2 and 6 made from the
// fixture's objects as their prefabs, spawned by the HUD's pause and ticked by the pool's tick
// in the player loop; the sound service tells what was asked of it.
class PooledPause : public Pause, public Game::SoundRequestObserver
{
protected:
    void SetUp() override
    {
        Pause::SetUp();
        m_Menu->get_gameObject()->SetActive(false);
        m_Driver->m_Actor = nullptr;
        Ref<GameObject> countdown = NewObject("Countdown");
        AddScript<ResumeCountdown>(countdown);
        NewObject("Quad", countdown->get_transform())->AddComponent<SpriteRenderer>();
        NumberText("Count", countdown->get_transform(), 1);
        countdown->SetActive(false);
        Ref<Array<Ref<Game::DataAsset::Entry>>> rows = Array<Ref<Game::DataAsset::Entry>>::New(kCountdownRow + 1);
        for (int32_t i = 0; i <= kCountdownRow; ++i) {
            Ref<GameObject> prefab = i == kMenuRow        ? m_Menu->get_gameObject()
                                     : i == kCountdownRow ? countdown
                                                          : nullptr;
            rows[i] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("row"), prefab, prefab ? 1 : 0);
        }
        Ref<Game::DataAsset> list = TarnicNew<Game::DataAsset>();
        list->m_Entries = rows;
        m_Pool = TarnicNew<Game::InGame::DisplayPool>();
        {
            LogCapture log; // the menu's copy says again that its pages have no menu page
            m_Pool->Create(Game::InGame::InGameSystem::kDisplayKind, list);
            m_Pool->Prewarm(1);
        }
        Ref<GameObject> hudObject = NewObject("Hud");
        m_Hud = AddScript<Game::InGame::InGameHud>(hudObject);
        // A gauge ring without gauges: the pause only switches its pair.
        m_Hud->m_GaugeRing = Child<Game::InGame::RotatingGaugeRing>("Ring", hudObject->get_transform());
        m_Hud->m_GaugeRing->m_PlayingSet = Array<Ref<Game::InGame::SpriteGauge>>::New(0);
        m_Hud->m_GaugeRing->m_PausedSet = Array<Ref<Game::InGame::SpriteGauge>>::New(0);
        Game::InGame::InGameSystem::Statics& hub = Game::InGame::InGameSystem::GetStatics();
        hub.displayPool = m_Pool;
        hub.hud = m_Hud;
        m_Driver->m_Pool = m_Pool;
        m_Menu = nullptr;
        Game::SoundService::SetRequestObserver(this);
    }
    void TearDown() override
    {
        Game::SoundService::SetRequestObserver(nullptr);
        if (m_Pool)
            m_Pool->Destroy();
        m_Pool = nullptr;
        m_Hud = nullptr;
        Pause::TearDown();
    }
    void Requested(Request what, int32_t, int32_t cue, float) override
    {
        if (what == kEffect)
            m_Cues.push_back(cue);
    }
    // The pause button's way in: the game pauses and the HUD spawns the menu.
    void Open()
    {
        Game::InGame::InGameSystem::GetStatics().control->paused = true;
        GameManager::Pause(true);
        m_Hud->ShowPause();
        Ref<Game::Actor> menu;
        ASSERT_TRUE(m_Pool->TryFindActive(kMenuRow, menu));
        m_Menu = TarnicCast<PauseMenu>(menu.Get());
        ASSERT_TRUE(m_Menu);
        Idle();
        m_Cues.clear();
    }
    int32_t Count(int32_t cue) const { return static_cast<int32_t>(std::count(m_Cues.begin(), m_Cues.end(), cue)); }

    static constexpr int32_t kMenuRow = 2;
    static constexpr int32_t kCountdownRow = 6;
    Ref<Game::InGame::DisplayPool> m_Pool;
    Ref<Game::InGame::InGameHud> m_Hud;
    std::vector<int32_t> m_Cues;
};

TEST_F(PooledPause, RetryTakesTheMenuAwayAndRestartsTheStageInsteadOfResuming)
{
    Open();
    Tap(PauseMenu::kRetry);
    Ref<Game::InGame::InGameControl> control = Game::InGame::InGameSystem::GetStatics().control;
    EXPECT_FALSE(m_Pool->AnyActive(kMenuRow));
    EXPECT_FALSE(m_Pool->AnyActive(kCountdownRow)) << "no countdown before a restart";
    EXPECT_EQ(Game::InGame::InGameControl::kRestart, control->state);
    EXPECT_FALSE(control->paused);
    EXPECT_FALSE(GameManager::IsPaused());
    EXPECT_EQ(1, Count(PauseMenu::kDecideCue));
}

TEST_F(PooledPause, ResumeCountsThreeTwoOneWithATickEachWhileAPauseRequestChangesNothing)
{
    Open();
    Tap(PauseMenu::kResume);
    Ref<Game::InGame::InGameControl> control = Game::InGame::InGameSystem::GetStatics().control;
    EXPECT_FALSE(m_Pool->AnyActive(kMenuRow));
    EXPECT_NE(Game::InGame::InGameControl::kRestart, control->state);
    Ref<Game::Actor> actor;
    ASSERT_TRUE(m_Pool->TryFindActive(kCountdownRow, actor)) << "spawned during the pool's tick";
    Ref<ResumeCountdown> countdown = TarnicCast<ResumeCountdown>(actor.Get());
    ASSERT_TRUE(countdown);
    // Play goes on behind the countdown; the pause button meanwhile pauses nothing.
    EXPECT_FALSE(control->paused);
    EXPECT_TRUE(control->TryPause());
    EXPECT_FALSE(control->paused);
    EXPECT_FALSE(GameManager::IsPaused());
    EXPECT_FALSE(m_Pool->AnyActive(kMenuRow));

    std::vector<int32_t> shown = {countdown->countText->GetValue()};
    int32_t frames = 2;
    while (m_Pool->AnyActive(kCountdownRow) && frames < 400) {
        Frame(1.0 / 60);
        ++frames;
        if (m_Pool->AnyActive(kCountdownRow) && countdown->countText->GetValue() != shown.back())
            shown.push_back(countdown->countText->GetValue());
    }
    EXPECT_EQ((std::vector<int32_t>{3, 2, 1}), shown);
    EXPECT_EQ(3, Count(ResumeCountdown::kTickCue));
    EXPECT_NEAR(180, frames, 2) << "three seconds from the tap";
}

// [SECTION] Resume countdown

class PauseWithPanel : public Pause
{
protected:
    void AddPageParts() override { m_Part = m_Menu->pageObjects[PauseMenu::kOptionsPage]->AddComponent<SlowPart>(); }
    Ref<SlowPart> m_Part;
};

TEST_F(PauseWithPanel, TheSettingsPageWaitsForThePanelsAnimatedCloseToEnd)
{
    Idle();
    m_Menu->ShowPage(PauseMenu::kSettingsPage, 0);
    Idle();
    m_Menu->ShowPage(PauseMenu::kOptionsPage, 0);
    Frames(2);
    ASSERT_EQ(PauseMenu::kOptionsOpen, m_Menu->get_State());
    // The panel's own back: the settings list is current at once, the panel closes animated
    // and is stepped to the end of its closing.
    m_Menu->SwitchPanel(PauseMenu::kSettingsPage);
    EXPECT_EQ(1, m_Part->m_AnimatedCloses);
    EXPECT_TRUE(m_Menu->IsSwitching());
    Frames(m_Part->m_BusyFrames - 2);
    EXPECT_EQ(PauseMenu::kOptionsClosing, m_Menu->get_State());
    Frames(4);
    EXPECT_EQ(PauseMenu::kIdle, m_Menu->get_State());
    EXPECT_EQ(PauseMenu::kSettingsPage, m_Menu->get_CurrentPage());
    // The panel's note of changed settings makes the settings page's back save.
    m_Menu->MarkSettingsChanged();
    EXPECT_TRUE(m_Menu->settingsChanged);
}

class Countdown : public PanelScene
{
protected:
    void SetUp() override
    {
        PanelScene::SetUp();
        Ref<GameObject> root = NewObject("Countdown");
        m_Count = AddScript<ResumeCountdown>(root);
        NewObject("Quad", root->get_transform())->AddComponent<SpriteRenderer>();
        NumberText("Count", root->get_transform(), 1);
        m_Count->Init(Game::ObjectId(79));
    }
    Ref<ResumeCountdown> m_Count;
};

TEST_F(Countdown, ShowsThreeTwoOneWithATickEachAndEndsAtThreeSeconds)
{
    // The first update comes at age 0 when the pool spawns it during its own tick.
    const float firstSteps[] = {0.0f, 1.0f / 60};
    for (float first : firstSteps) {
        SCOPED_TRACE(first);
        m_Count->Activate(0, 0, 0, 0);
        std::vector<int32_t> shown = {m_Count->countText->GetValue()};
        // A tick cue goes with the first digit and with every change of the shown one.
        int32_t ticks = 1;
        int32_t last = m_Count->shownDigit;
        float step = first;
        int32_t frames = 0;
        while (m_Count->Tick(0, step) && frames < 400) {
            if (m_Count->countText->GetValue() != shown.back())
                shown.push_back(m_Count->countText->GetValue());
            if (m_Count->shownDigit != last) {
                last = m_Count->shownDigit;
                ++ticks;
            }
            step = 1.0f / 60;
            ++frames;
        }
        EXPECT_EQ((std::vector<int32_t>{3, 2, 1}), shown);
        EXPECT_EQ(3, ticks);
        EXPECT_NEAR(180, frames, 1);
        m_Count->Deactivate();
    }
}

// [SECTION] Panel stack

class Stack : public PanelScene
{
protected:
    void SetUp() override
    {
        PanelScene::SetUp();
        Ref<GameObject> root = NewObject("Panels");
        m_Stack = AddScript<PanelStack>(root);
        for (const char* name : {"A", "B"})
            m_Panels.push_back(Child<StackPanel>(name, root->get_transform()));
        Ref<GameObject> host = NewObject("Log", root->get_transform());
        m_Text = Child<VorlaEngine::UI::Text>("Text", host->get_transform());
        m_Stack->logHost = host;
        m_Stack->logRoot = host->get_transform();
        Frames(2);
    }
    void TearDown() override
    {
        PanelStack::GetStatics().instance = nullptr;
        m_Stack = nullptr;
        m_Text = nullptr;
        m_Panels.clear();
        PanelScene::TearDown();
    }
    bool Shown(int32_t i) { return m_Panels[i]->get_gameObject()->get_activeSelf(); }
    Ref<System::String> Name(const char* name) { return tarnic_string_new(name); }

    Ref<PanelStack> m_Stack;
    Ref<VorlaEngine::UI::Text> m_Text;
    std::vector<Ref<StackPanel>> m_Panels;
};

TEST_F(Stack, PanelsStackPauseAndTheLastCloseResumes)
{
    ASSERT_TRUE(PanelStack::HasInstance());
    EXPECT_FALSE(m_Stack->get_enabled());
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(1));
    // Unknown names neither count nor pause; a close with none open does nothing.
    m_Stack->Open(Name("missing"));
    m_Stack->Close();
    EXPECT_EQ(0, m_Stack->get_OpenCount());
    EXPECT_FALSE(GameManager::IsPaused());

    m_Stack->Open(Name("A"));
    m_Stack->Open(Name("B"));
    EXPECT_EQ(2, m_Stack->get_OpenCount());
    EXPECT_TRUE(GameManager::IsPaused());
    EXPECT_TRUE(m_Stack->get_enabled());
    m_Stack->Close();
    EXPECT_FALSE(Shown(1));
    EXPECT_TRUE(GameManager::IsPaused());
    m_Stack->Close();
    EXPECT_EQ(0, m_Stack->get_OpenCount());
    EXPECT_FALSE(Shown(0));
    EXPECT_FALSE(GameManager::IsPaused());
    EXPECT_FALSE(m_Stack->get_enabled());

    // Paused by something else: opening does nothing.
    GameManager::Pause(false);
    m_Stack->Open(Name("A"));
    EXPECT_EQ(0, m_Stack->get_OpenCount());
    EXPECT_FALSE(Shown(0));
    GameManager::Resume();
}

TEST_F(Stack, TheLogKeepsTheLast32LinesOldestFirst)
{
    std::string expected;
    for (int32_t i = 0; i < 40; ++i) {
        PanelStack::Log(tarnic_string_new(("m\n" + std::to_string(i)).c_str()));
        if (i >= 8)
            expected += "\nm" + std::to_string(i);
    }
    EXPECT_EQ(expected, tarnic_string_to_utf8(m_Text->get_text().Get()));
    PanelStack::ClearLog();
    EXPECT_EQ("", tarnic_string_to_utf8(m_Text->get_text().Get()));
    // Without an instance both do nothing.
    PanelStack::GetStatics().instance = nullptr;
    PanelStack::Log(tarnic_string_new("x"));
    PanelStack::ClearLog();
    EXPECT_EQ("", tarnic_string_to_utf8(m_Text->get_text().Get()));
}

} // namespace
} // namespace PanelTests
