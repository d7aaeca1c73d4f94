// The main menu as live UI objects under the overlay canvas, stepped from the player loop at
// the fixed step: taps on the tiles' buttons and drags over the mode panel come from the
// shell's touches through the event system, its touch input module and the canvas's
// graphic raycaster; the buttons reach the screen through their stored click calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/framework/core/GameConfig.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/testing/SoundRequestLog.h"
#include "Game/testing/TestBlinkGroup.h"
#include "Game/testing/TestPanelDecoration.h"
#include "Game/testing/WindowObjects.h"
#include "Game/ui/common/MenuFrame.h"
#include "Game/ui/common/MessageTicker.h"
#include "Game/ui/common/tests/MenuUiFixture.h"
#include "Game/ui/menu/MainMenuScreen.h"
#include "Game/ui/menu/ModeDisplay.h"
#include "Game/ui/menu/ModeSelectPanel.h"
#include "Game/ui/menu/StageTile.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/CueAudio/CueAudioSheet.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/GraphicRaycaster.h"
#include "Scripting/UI/events/StandaloneInputModule.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/widgets/Button.h"
#include "Scripting/VorlaEngine/events/EngineEvent.h"

namespace MenuUiTests {
std::function<void()> gAfterUpdate;
} // namespace MenuUiTests

TARNIC_DEFINE_CLASS(MenuUiTests::FrameDriver, "MenuUiTests", "FrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, MenuUiTests::FrameDriver, Update); })

namespace MenuUiTests {
namespace {

using Game::UI::MainMenuScreen;
using Game::UI::ModeSelectPanel;
using Game::UI::StageMarker;
using Game::UI::StageTile;
using GameTests::MakeUiChild;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::UI::Image;

constexpr int kTiles = 5;
constexpr float kTileSpacing = 120.0f;
constexpr float kTileY = -200.0f;

float TileX(int stage)
{
    return (stage - 3) * kTileSpacing;
}

// The button's click calls `method` on `target` with `argument` (object mode), as the scene
// stores it.
void AddClickCall(Ref<VorlaEngine::UI::Button> button, Ref<VorlaEngine::Object> target, const char* method,
                  Ref<VorlaEngine::Object> argument, const char* argumentType)
{
    Ref<VorlaEngine::PersistentEventCall> call = TarnicNew<VorlaEngine::PersistentEventCall>();
    call->m_TargetObject = target;
    call->m_FunctionName = tarnic_string_new(method);
    call->m_CallMode = VorlaEngine::PersistentCallMode::Object;
    call->m_ArgumentCache->m_ObjectValue = argument;
    call->m_ArgumentCache->m_ObjectValueTypeName = tarnic_string_new(argumentType);
    call->m_State = VorlaEngine::EventCallState::RuntimeOnly;
    button->get_onClick()->m_PersistentCallGroup->m_CallRecords->Add(call);
    button->get_onClick()->MarkPersistentCallsDirty();
}

using Effects = std::vector<int32_t>;
constexpr auto kEffect = GameTests::SoundRequestLog::kEffect;
constexpr auto kVoice = GameTests::SoundRequestLog::kVoice;

class MainMenu : public MenuUiTest
{
protected:
    void SetUp() override
    {
        MenuUiTest::SetUp();
        m_Font = FixedFont();
        ::GameObject* canvas = static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0]));
        m_Canvas = Rect(canvas)->get_gameObject();
        m_Canvas->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
        Ref<GameObject> events = Keep(MakeUiChild("Events", nullptr, Vector2(0, 0), Vector2(0, 0)));
        m_Events = events->AddComponent<VorlaEngine::EventSystems::EventSystem>();
        events->AddComponent<VorlaEngine::EventSystems::TouchInputModule>();
        m_Save = Game::GameManager::GetSaveData();
        // The sound service with empty sheet slots: every cue is declined, none fails.
        m_Manager->m_Sound->m_Sheets = Array<Ref<CueAudio::CueAudioSheet>>::New(8);
        Game::SoundService::SetRequestObserver(&m_Sounds);
    }
    void TearDown() override
    {
        Game::SoundService::SetRequestObserver(nullptr);
        m_Events = nullptr;
        m_Screen = nullptr;
        m_Panel = nullptr;
        m_Canvas = nullptr;
        m_Save = nullptr;
        for (auto& tile : m_Tiles)
            tile = nullptr;
        MenuUiTest::TearDown();
    }

    Ref<GameObject> Child(const char* name, Ref<GameObject> parent, Vector2 position, Vector2 size)
    {
        Ref<GameObject> object = MakeUiChild(name, parent ? parent : m_Canvas, position, size);
        if (!parent)
            Keep(object);
        return object;
    }
    Ref<Image> AddImage(Ref<GameObject> object, bool target = false)
    {
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        Ref<Image> image = object->AddComponent<Image>();
        image->set_raycastTarget(target);
        return image;
    }
    Ref<Game::TypewriterText> Line(Ref<GameObject> parent, float y)
    {
        Ref<GameObject> object = Child("Line", parent, Vector2(0, y), Vector2(400, 20));
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        Ref<VorlaEngine::UI::Text> text = object->AddComponent<VorlaEngine::UI::Text>();
        text->set_font(m_Font);
        text->set_fontSize(10);
        text->set_raycastTarget(false);
        return object->AddComponent<Game::TypewriterText>();
    }
    Ref<Array<Ref<VorlaEngine::UI::Graphic>>> Images(Ref<GameObject> parent, int count, Vector2 position)
    {
        Ref<Array<Ref<VorlaEngine::UI::Graphic>>> made = Array<Ref<VorlaEngine::UI::Graphic>>::New(count);
        for (int i = 0; i < count; ++i)
            made[i] = AddImage(Child("Picture", parent, position, Vector2(50, 50))).Get();
        return made;
    }

    void BuildPanel(Ref<GameObject> menu)
    {
        Ref<GameObject> root = Child("Mode Panel", menu, Vector2(0, 100), Vector2(600, 400));
        m_Panel = root->AddComponent<ModeSelectPanel>();
        // The frame is the drag's target: 600 wide, so a still release within 300 settles.
        m_Panel->frame = AddImage(Child("Frame", root, Vector2(0, 0), Vector2(600, 400)), true).Get();
        m_Panel->line1 = Line(root, 100);
        m_Panel->line2 = Line(root, 80);
        m_Panel->line3 = Line(root, 60);
        m_Panel->frontPictures = Images(root, 2, Vector2(-50, 0));
        m_Panel->backPictures = Images(root, 2, Vector2(50, 0));
        m_Panel->decorGraphics = Images(root, 2, Vector2(0, 0));
        Ref<GameObject> background = Child("Background", root, Vector2(0, 0), Vector2(10, 10));
        Images(background, 4, Vector2(0, 0));
        m_Panel->background = background->get_transform();
        Ref<GameObject> display = Child("Display", root, Vector2(0, -100), Vector2(10, 10));
        Ref<Game::UI::ModeDisplay> modes = display->AddComponent<Game::UI::ModeDisplay>();
        Ref<GameObject> parts[3];
        for (int p = 0; p < 3; ++p) {
            parts[p] = Child("Part", display, Vector2(0, 0), Vector2(10, 10));
            Images(parts[p], 2, Vector2(0, 0));
        }
        modes->partA = parts[0]->get_transform().Get();
        modes->partB = parts[1]->get_transform().Get();
        modes->partC = parts[2]->get_transform().Get();
        modes->rotors = Array<Ref<VorlaEngine::Transform>>::New(2);
        for (int r = 0; r < 2; ++r)
            modes->rotors[r] = Child("Rotor", display, Vector2(0, 0), Vector2(10, 10))->get_transform();
    }

    // The screen with five tiles (each a button calling OnTileSelected with itself), four
    // markers between them, the mode panel, the frame, the ticker and the decorations.
    void Build()
    {
        Ref<GameObject> menu = Child("Main Menu", nullptr, Vector2(0, 0), Vector2(640, 1136));
        m_Screen = menu->AddComponent<MainMenuScreen>();
        Ref<GameObject> decor = Child("Decor", menu, Vector2(0, 0), Vector2(10, 10));
        m_Screen->decorRoot = decor->get_transform().Get();
        m_Shaders[0] =
            Child("Shader", decor, Vector2(0, 0), Vector2(10, 10))->AddComponent<GameTests::TestPanelDecoration>();
        m_Shaders[1] =
            Child("Shader", decor, Vector2(0, 0), Vector2(10, 10))->AddComponent<GameTests::TestPanelDecoration>();
        m_Blink = Child("Blink", decor, Vector2(0, 0), Vector2(10, 10))->AddComponent<GameTests::TestBlinkGroup>();
        BuildPanel(menu);
        for (int s = 1; s <= kTiles; ++s) {
            Ref<GameObject> object = Child("Tile", menu, Vector2(TileX(s), kTileY), Vector2(100, 100));
            AddImage(object, true);
            Ref<VorlaEngine::UI::Button> button = object->AddComponent<VorlaEngine::UI::Button>();
            Ref<StageTile> tile = object->AddComponent<StageTile>();
            tile->stage = s;
            tile->unlockedPart = Child("Open", object, Vector2(0, 0), Vector2(100, 100));
            AddImage(tile->unlockedPart);
            tile->lockedPart = Child("Locked", object, Vector2(0, 0), Vector2(100, 100));
            tile->lockedPlate = Child("Plate", tile->lockedPart, Vector2(0, 0), Vector2(100, 40))->get_transform();
            AddClickCall(button, m_Screen.Get(), "OnTileSelected", tile.Get(), "Game.UI.StageTile, Game");
            m_Tiles[s - 1] = tile;
        }
        for (int m = 1; m < kTiles; ++m) {
            Ref<GameObject> object =
                Child("Marker", menu, Vector2(TileX(m) + kTileSpacing / 2, kTileY - 80), Vector2(10, 10));
            m_Markers[m - 1] = object->AddComponent<StageMarker>();
            m_Markers[m - 1]->stage = m;
        }
        Ref<GameObject> frame = Child("Menu Frame", menu, Vector2(0, 0), Vector2(640, 1136));
        frame->AddComponent<Game::UI::MenuFrame>();
        for (int i = 0; i < 6; ++i)
            AddImage(Child("Pane", frame, Vector2(0, 0), Vector2(1, 1)));
        Ref<GameObject> tickerObject = Child("Ticker", menu, Vector2(0, 500), Vector2(640, 60));
        Ref<Game::UI::MessageTicker> ticker = tickerObject->AddComponent<Game::UI::MessageTicker>();
        ticker->bar =
            Child("Bar", tickerObject, Vector2(0, 0), Vector2(520, 40))->GetComponent<VorlaEngine::RectTransform>();
        ticker->icons = Array<Ref<VorlaEngine::Transform>>::New(0);
        Ref<GameObject> window = Child("Window", tickerObject, Vector2(0, 0), Vector2(500, 40));
        Ref<GameObject> line = Child("Line", window, Vector2(0, 0), Vector2(10, 40));
        line->AddComponent<VorlaEngine::CanvasRenderer>();
        Ref<VorlaEngine::UI::Text> text = line->AddComponent<VorlaEngine::UI::Text>();
        text->set_font(m_Font);
        text->set_raycastTarget(false);
        m_Screen->Init();
        Ref<MainMenuScreen> screen = m_Screen;
        gAfterUpdate = [screen] { screen->Update(Game::kTick); };
    }

    // A tap at a point of the canvas: down one frame, up the next, one more frame.
    void Tap(float x, float y)
    {
        Touch(0, x, y);
        Touch(3, x, y);
        Step();
    }
    void Steps(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Step();
    }
    float OffsetOf(int stage) { return m_Tiles[stage - 1]->get_transform()->get_localPosition().x - TileX(stage); }
    float ScaleOf(int stage) { return m_Tiles[stage - 1]->get_transform()->get_localScale().x; }
    float MarkerOffset(int m)
    {
        return m_Markers[m - 1]->get_transform()->get_localPosition().x - (TileX(m) + kTileSpacing / 2);
    }

    Ref<VorlaEngine::Font> m_Font;
    Ref<GameObject> m_Canvas;
    GameTests::SoundRequestLog m_Sounds;
    Ref<VorlaEngine::EventSystems::EventSystem> m_Events;
    Ref<Game::SaveData> m_Save;
    Ref<MainMenuScreen> m_Screen;
    Ref<ModeSelectPanel> m_Panel;
    Ref<StageTile> m_Tiles[kTiles];
    Ref<StageMarker> m_Markers[kTiles - 1];
    Ref<GameTests::TestPanelDecoration> m_Shaders[2];
    Ref<GameTests::TestBlinkGroup> m_Blink;
};

TEST_F(MainMenu, StageOneIsAlwaysOpenAndAStageOpensWithTheFlagBeforeIt)
{
    struct Case
    {
        int flag;          // the one progress flag set, -1 none
        bool open[kTiles]; // stages 1-5
    };
    const Case cases[] = {
        {-1, {true, false, false, false, false}}, {2, {true, false, true, false, false}},
        {1, {true, true, false, false, false}},   {4, {true, false, false, false, true}},
        {0, {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 8; ++i)
            m_Save->flags[i] = i == c.flag;
        for (Ref<StageTile>& tile : m_Tiles)
            tile = nullptr;
        Build();
        for (int s = 1; s <= kTiles; ++s) {
            SCOPED_TRACE("flag " + std::to_string(c.flag) + ", stage " + std::to_string(s));
            EXPECT_EQ(c.open[s - 1], m_Tiles[s - 1]->IsUnlocked());
            EXPECT_EQ(c.open[s - 1], m_Tiles[s - 1]->unlockedPart->get_activeSelf());
            EXPECT_EQ(!c.open[s - 1], m_Tiles[s - 1]->lockedPart->get_activeSelf());
        }
    }
}

TEST_F(MainMenu, ATapOnAnOpenTileStoresItsStageAndLaysTheRowOutAroundIt)
{
    m_Save->stage = 1;
    m_Save->flags[2] = true;
    Build();
    // At Init the row stands around stage 1 at once.
    EXPECT_EQ(0.0f, OffsetOf(1));
    EXPECT_EQ(1.0f, ScaleOf(1));
    EXPECT_EQ(10.0f, OffsetOf(3));
    EXPECT_NEAR(0.83f, ScaleOf(3), 1e-6f);
    EXPECT_EQ(1, m_Blink->m_Inits);
    EXPECT_EQ(2, m_Shaders[1]->m_Inits + m_Shaders[0]->m_Inits);
    EXPECT_NEAR(0.035f, m_Shaders[1]->m_Alpha, 1e-6f);

    m_Sounds.Clear();
    Touch(0, TileX(3), kTileY);
    Touch(3, TileX(3), kTileY);
    EXPECT_EQ(3, m_Save->stage) << "stored in the frame of the release";
    EXPECT_EQ(Effects{5}, m_Sounds.CuesOf(kEffect));
    EXPECT_TRUE(m_Tiles[2]->IsAnimating());
    Steps(13);
    for (int s = 1; s <= kTiles; ++s) {
        SCOPED_TRACE("stage " + std::to_string(s));
        EXPECT_FALSE(m_Tiles[s - 1]->IsAnimating());
        EXPECT_NEAR(s < 3 ? -10.0f : s > 3 ? 10.0f : 0.0f, OffsetOf(s), 1e-4f);
        EXPECT_NEAR(s == 3 ? 1.0f : 0.83f, ScaleOf(s), 1e-5f);
        const float dim = m_Tiles[s - 1]->dimmer->get_color().a;
        EXPECT_NEAR(s == 3 ? 0.0f : 1.0f, dim, 1e-5f);
    }
    // Markers right of the selection when their number + 0.5 passes it.
    for (int m = 1; m < kTiles; ++m)
        EXPECT_NEAR(m >= 3 ? 10.0f : -10.0f, MarkerOffset(m), 1e-4f) << "marker " << m;

    // Halfway through the move, OutQuad has gone three quarters of the way.
    Tap(TileX(1), kTileY);
    EXPECT_EQ(1, m_Save->stage);
    // The selected tile again: the animation restarts silently, the stage stays.
    m_Sounds.Clear();
    Tap(TileX(1), kTileY);
    EXPECT_EQ(1, m_Save->stage);
    EXPECT_TRUE(m_Tiles[2]->IsAnimating());
    EXPECT_TRUE(m_Sounds.entries.empty());

    // A locked tile changes nothing, not even the animation.
    Steps(13);
    Tap(TileX(5), kTileY);
    EXPECT_EQ(1, m_Save->stage);
    EXPECT_FALSE(m_Tiles[0]->IsAnimating());
    EXPECT_FALSE(m_Tiles[4]->IsAnimating());
    EXPECT_TRUE(m_Sounds.entries.empty());
}

TEST_F(MainMenu, ALockedPlateScrollsAndWrapsWhileOpenTilesScrollTheirShadersAndBlink)
{
    m_Save->stage = 1;
    Build();
    Ref<GameTests::TestBlinkGroup> blink = m_Tiles[0]->get_gameObject()->AddComponent<GameTests::TestBlinkGroup>();
    m_Tiles[0]->tileBlink = blink.Get();
    Ref<VorlaEngine::Transform> plate = m_Tiles[1]->lockedPlate;
    Steps(60);
    EXPECT_NEAR(-10.0f, plate->get_localPosition().y, 1e-3f);
    Steps(180);
    // 40 units down: past the 38.6 wrap.
    EXPECT_NEAR(-40.0f + 38.6f, plate->get_localPosition().y, 1e-3f);
    EXPECT_NEAR(4.0f, blink->m_Stepped, 1e-3f);
    EXPECT_NEAR(4.0f, m_Shaders[0]->m_Scrolled, 1e-3f) << "the screen's own shaders scroll every frame";
}

TEST_F(MainMenu, ModeStepsStoreTheModeAtOnceAndWrap)
{
    struct Case
    {
        int stored;
        bool forward;
        int want;
    };
    const Case cases[] = {{1, true, 0}, {0, false, 1}, {0, true, 1}, {1, false, 0}};
    for (const Case& c : cases) {
        m_Save->playMode[0] = c.stored;
        Build();
        // The mode's voice comes only while the event system takes input.
        const bool events = c.stored == 1;
        m_Events->set_enabled(events);
        Step();
        m_Sounds.Clear();
        m_Panel->StepBy(c.forward);
        EXPECT_EQ(c.want, m_Save->playMode[0]) << "from " << c.stored << (c.forward ? " forward" : " back");
        EXPECT_EQ(ModeSelectPanel::kLeaving, m_Panel->GetState());
        EXPECT_EQ(Effects{ModeSelectPanel::kStepCue}, m_Sounds.CuesOf(kEffect));
        EXPECT_TRUE(m_Sounds.CuesOf(kVoice).empty()) << "not before the leaving ends";
        // Leaving, arriving, settling: idle again within a second, the new mode's pictures shown.
        int32_t steps = 0;
        while (m_Panel->GetState() == ModeSelectPanel::kLeaving && steps < 60) {
            Step();
            ++steps;
        }
        EXPECT_EQ(events ? Effects{ModeSelectPanel::GetStatics().voiceCues[c.want]} : Effects{},
                  m_Sounds.CuesOf(kVoice))
            << "at the end of leaving";
        Steps(60 - steps);
        EXPECT_EQ(events ? 1u : 0u, m_Sounds.CuesOf(kVoice).size()) << "once";
        m_Events->set_enabled(true);
        EXPECT_EQ(ModeSelectPanel::kIdle, m_Panel->GetState());
        EXPECT_TRUE(m_Panel->frontPictures[c.want]->get_enabled());
        EXPECT_FALSE(m_Panel->frontPictures[1 - c.want]->get_enabled());
        const VorlaEngine::Color colour = Game::GameConfig::GetStatics().accentColours[c.want];
        EXPECT_EQ(colour, m_Panel->frame->get_color());
    }
}

TEST_F(MainMenu, DragsOverThePanelChangeTheModeOnlyWhenFlickedOrPulledPastHalfTheFrame)
{
    m_Save->playMode[0] = 0;
    Build();
    Steps(2);
    // A slow short drag and a still release: the pictures settle back silently, the mode stays.
    m_Sounds.Clear();
    Touch(0, 0, 100);
    for (int i = 1; i <= 10; ++i)
        Touch(1, -5.0f * i, 100);
    EXPECT_TRUE(m_Panel->IsDragging());
    Steps(3);
    Touch(3, -50, 100);
    EXPECT_FALSE(m_Panel->IsDragging());
    EXPECT_EQ(0, m_Save->playMode[0]);
    EXPECT_EQ(ModeSelectPanel::kSettling, m_Panel->GetState());
    Steps(90);
    EXPECT_EQ(ModeSelectPanel::kIdle, m_Panel->GetState());
    EXPECT_NEAR(-50.0f, m_Panel->frontPictures[0]->get_transform()->get_localPosition().x, 0.5f);
    EXPECT_TRUE(m_Sounds.CuesOf(kEffect).empty());

    // A quick flick to the left changes forward though it moved far less than half the frame.
    Touch(0, 0, 100);
    Touch(1, -20, 100);
    Touch(1, -60, 100);
    Touch(1, -120, 100);
    Touch(3, -120, 100);
    EXPECT_EQ(1, m_Save->playMode[0]);
    EXPECT_EQ(ModeSelectPanel::kLeaving, m_Panel->GetState());
    EXPECT_EQ(Effects{ModeSelectPanel::kSwipeCue}, m_Sounds.CuesOf(kEffect));
    Steps(90);
    EXPECT_EQ(ModeSelectPanel::kIdle, m_Panel->GetState());
}

TEST_F(MainMenu, TheTiledBackgroundWrapsAfterFourteenAndAHalfSeconds)
{
    Build();
    Ref<VorlaEngine::Transform> background = m_Panel->background;
    Steps(60);
    EXPECT_NEAR(-331.0f, background->get_localPosition().x, 1e-3f);
    Steps(14 * 60 + 30 - 60 - 1);
    EXPECT_NEAR(-321.0f - 145.0f + 10.0f / 60, background->get_localPosition().x, 1e-2f) << "just before the wrap";
    Steps(2);
    EXPECT_NEAR(-321.0f - 10.0f / 60, background->get_localPosition().x, 1e-2f) << "just after it";
}

} // namespace
} // namespace MenuUiTests
