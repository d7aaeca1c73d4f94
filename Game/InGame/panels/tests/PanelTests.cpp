// The tints, the touch buttons, the stage-clear results and the share button as live scene
// objects: the results ticked by the driver in the player loop with the frame's touch flags.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/dialogue/PortraitAnimator.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/panels/RendererTints.h"
#include "Game/InGame/panels/ResultShareButton.h"
#include "Game/InGame/panels/StageClearDisplay.h"
#include "Game/InGame/panels/TouchButtons.h"
#include "Game/InGame/panels/tests/PanelFixture.h"
#include "Game/framework/data/DataAsset.h"
#include "Game/ui/common/PulseHighlight.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Tools/data-builder/SampleLevel.h"

TARNIC_DEFINE_CLASS(PanelTests::PanelDriver, "PanelTests", "PanelDriver", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, PanelTests::PanelDriver, Update);
    TARNIC_METHOD(b, PanelTests::PanelDriver, LateUpdate);
})

namespace PanelTests {
namespace {

using Game::InGame::FillTint;
using Game::InGame::FrameMeshTint;
using Game::InGame::MeshTint;
using Game::InGame::NumberButton;
using Game::InGame::ResultShareButton;
using Game::InGame::SliderButton;
using Game::InGame::StageClearDisplay;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Transform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

constexpr float kNear = 1e-4f;

void ExpectVector(Vector4 expected, Vector4 actual)
{
    EXPECT_NEAR(expected.x, actual.x, kNear);
    EXPECT_NEAR(expected.y, actual.y, kNear);
    EXPECT_NEAR(expected.z, actual.z, kNear);
    EXPECT_NEAR(expected.w, actual.w, kNear);
}

class Panels : public PanelScene
{
protected:
    Ref<MeshTint> Bar(int32_t mode, Ref<Transform> parent = nullptr)
    {
        Ref<GameObject> object = NewObject("Bar", parent);
        object->AddComponent<VorlaEngine::MeshFilter>()->set_sharedMesh(TarnicNew<VorlaEngine::Mesh>());
        object->AddComponent<VorlaEngine::MeshRenderer>();
        Ref<MeshTint> bar = AddScript<MeshTint>(object);
        bar->m_Mode = mode;
        return bar;
    }
};

// [SECTION] Tints

TEST_F(Panels, AMeshTintsParametersFollowItsValueByMode)
{
    struct Case
    {
        int32_t mode;
        Vector4 atInit;
        Vector4 atQuarter;
    } cases[] = {
        {0, {1, 1, 0, 0}, {0.25f, 1, 0, 0}},
        {1, {1, 1, 0, 0}, {1, 0.25f, 0, 0}},
        {2, {1, 1, 0.5f, 0}, {0.25f, 1, 0.5f, 0}},
        // Another mode keeps the parameters it has.
        {7, {1, 1, 0, 0}, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Ref<MeshTint> bar = Bar(c.mode);
        Ref<VorlaEngine::Renderer> renderer = bar->GetComponent<VorlaEngine::MeshRenderer>();
        Ref<VorlaEngine::Material> material = renderer->get_sharedMaterial();
        bar->Init();
        ExpectVector(c.atInit, bar->GetParams());
        EXPECT_FLOAT_EQ(1.0f, bar->GetValue());
        bar->SetValue(0.25f);
        bar->SetColor(Color(1, 0, 0, 1));
        ExpectVector(c.atQuarter, bar->GetParams());
        EXPECT_FLOAT_EQ(0.25f, bar->GetValue());
        // Values go through the block: the renderer keeps the material it had.
        EXPECT_EQ(material.Get(), renderer->get_sharedMaterial().Get());
    }
}

TEST_F(Panels, AFrameMeshIsRebuiltOnlyForANewSize)
{
    Ref<GameObject> object = NewObject("Frame");
    Ref<VorlaEngine::MeshFilter> filter = object->AddComponent<VorlaEngine::MeshFilter>();
    filter->set_sharedMesh(TarnicNew<VorlaEngine::Mesh>());
    object->AddComponent<VorlaEngine::MeshRenderer>();
    Ref<FrameMeshTint> frame = AddScript<FrameMeshTint>(object);
    frame->m_Border = Vector2(1, 2);
    frame->Init();
    Ref<VorlaEngine::Mesh> mesh = filter->get_mesh();
    frame->SetSize(8, 8);
    EXPECT_EQ(0, mesh->get_vertexCount());

    frame->SetSize(10, 6);
    Ref<Array<Vector3>> vertices = mesh->get_vertices();
    ASSERT_EQ(8, vertices->get_Length());
    const Vector3 expected[] = {{-5, -3, 0}, {-5, 3, 0}, {5, 3, 0}, {5, -3, 0},
                                {-4, -1, 0}, {-4, 1, 0}, {4, 1, 0}, {4, -1, 0}};
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(expected[i].x, vertices[i].x);
        EXPECT_FLOAT_EQ(expected[i].y, vertices[i].y);
    }
    EXPECT_FLOAT_EQ(10, frame->GetSize().x);
}

// [SECTION] Buttons

TEST_F(Panels, ANumberButtonShowsTheWholePartOfItsValueAndNeverBelowZero)
{
    Ref<GameObject> object = NewObject("Number");
    Ref<Game::SpriteText> text = AddScript<Game::SpriteText>(object);
    text->m_DigitSprites = Digits(Game::SpriteText::kSpriteCount);
    text->SetDigitCount(2);
    Ref<NumberButton> button = AddScript<NumberButton>(object);
    button->SetIndex(1);
    struct Case
    {
        float value;
        int32_t shown;
    } cases[] = {{2.9f, 2}, {-3.5f, 0}, {12.0f, 12}, {0.99f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        button->SetValue(c.value);
        EXPECT_EQ(c.shown, button->GetIntValue());
        EXPECT_FLOAT_EQ(static_cast<float>(c.shown), button->GetValue());
    }
    EXPECT_EQ(1, button->get_Index());
    // Without a pulse, holding and releasing change nothing.
    Ref<SpriteRenderer> glyph = object->GetComponentInChildren<SpriteRenderer>(true);
    ASSERT_TRUE(glyph);
    button->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
    button->Hold();
    Frames(10);
    button->Release();
    EXPECT_FLOAT_EQ(0.5f, glyph->get_color().r);
}

TEST_F(Panels, AHeldNumberButtonPulsesAndEasesBackOnRelease)
{
    Ref<GameObject> object = NewObject("Number");
    AddScript<Game::SpriteText>(object)->m_DigitSprites = Digits(Game::SpriteText::kSpriteCount);
    Ref<Game::UI::PulseHighlight> pulse = Child<Game::UI::PulseHighlight>("Pulse", object->get_transform());
    Ref<SpriteRenderer> sprite = NewObject("Sprite", pulse->get_transform())->AddComponent<SpriteRenderer>();
    sprite->set_color(Color(0.8f, 0.4f, 1.0f, 0.5f));
    Ref<NumberButton> button = AddScript<NumberButton>(object);
    button->SetIndex(0);

    button->Hold();
    button->Hold();
    float t = 0;
    for (int32_t frame = 1; frame <= 30; ++frame) {
        Frame(1.0 / 60);
        t += VorlaEngine::Time::get_deltaTime();
        const float brightness = std::cos(2 * 3.14159265f * t) * 0.35f + 0.65f;
        ASSERT_NEAR(brightness, pulse->GetBrightness(), 1e-3f) << frame;
    }
    // Half a period in: the darkest point, the colour scaled and its alpha kept.
    EXPECT_NEAR(0.3f, pulse->GetBrightness(), 1e-3f);
    EXPECT_NEAR(0.8f * 0.3f, sprite->get_color().r, 1e-3f);
    EXPECT_FLOAT_EQ(0.5f, sprite->get_color().a);

    button->Release();
    Frames(6);
    EXPECT_GT(pulse->GetBrightness(), 0.3f);
    EXPECT_LT(pulse->GetBrightness(), 1.0f);
    Frames(7);
    EXPECT_FLOAT_EQ(1.0f, pulse->GetBrightness());
    EXPECT_NEAR(0.8f, sprite->get_color().r, 1e-5f);
}

TEST_F(Panels, ASliderHandleStopsAtTheBarsEndsAndWritesItsLocalXOverTheWidth)
{
    Ref<MeshTint> bar = Bar(0);
    bar->m_Size = Vector2(200, 20);
    bar->get_transform()->set_position(Vector3(100, 50, 0));
    Ref<GameObject> handle = NewObject("Handle", bar->get_transform());
    Ref<SliderButton> slider = AddScript<SliderButton>(handle);
    slider->m_Bar = bar;
    slider->m_Size = Vector2(40, 40);
    slider->SetIndex(2);
    EXPECT_TRUE(slider->IgnoresDragOut());
    slider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(150, handle->get_transform()->get_position().x);

    m_Manager->m_TouchFlags = Game::kTouchDown | Game::kTouchBegan;
    m_Manager->m_TouchPosition = Vector3(160, 55, 0);
    slider->Press();
    struct Case
    {
        float touchX;
        float handleX;
        float value;
    } cases[] = {{210, 200, 0.5f}, {900, 300, 1.0f}, {-400, 100, 0.0f}, {60, 100, 0.0f}, {285, 275, 0.875f}};
    m_Manager->m_TouchFlags = Game::kTouchDown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.touchX);
        m_Manager->m_TouchPosition = Vector3(c.touchX, 90, 0);
        slider->Hold();
        EXPECT_FLOAT_EQ(c.handleX, handle->get_transform()->get_position().x);
        EXPECT_FLOAT_EQ(50, handle->get_transform()->get_position().y);
        EXPECT_FLOAT_EQ(c.value, slider->GetValue());
        EXPECT_FLOAT_EQ(c.value, bar->GetParams().x);
    }
    // With no finger down the handle stays.
    m_Manager->m_TouchFlags = 0;
    slider->Hold();
    EXPECT_FLOAT_EQ(0.875f, slider->GetValue());
}

// [SECTION] Results

class Results : public Panels
{
protected:
    void SetUp() override
    {
        Panels::SetUp();
        Ref<Game::SaveData> save = Save();
        save->stage = 1;
        save->playMode[0] = 0;
        // The greeting is left to a dialogue that the hub does not hold.
        save->gameOption = true;
        Build();
    }

    void Build()
    {
        Ref<GameObject> root = NewObject("Results");
        Ref<Transform> t = root->get_transform();
        m_Display = AddScript<StageClearDisplay>(root);
        m_Display->m_Overlay = NewObject("Overlay", t)->AddComponent<SpriteRenderer>();
        m_Display->m_StageIndexText = NumberText("StageIndex", t);
        m_Display->m_StageText = NumberText("Stage", t);
        m_Display->m_MaxComboText = NumberText("MaxCombo", t);
        m_Display->m_ScoreText = ScoreText("Score", t);
        m_Display->m_Faders = Array<Ref<FillTint>>::New(4);
        for (int32_t i = 0; i < 4; ++i) {
            Ref<GameObject> quad = NewObject("Fader", t);
            Ref<FillTint> fader = AddScript<FillTint>(quad);
            fader->m_Renderer = quad->AddComponent<SpriteRenderer>();
            m_Display->m_Faders[i] = fader;
        }
        m_Display->m_Marker = NewObject("Marker", t)->get_transform();
        m_Display->m_ButtonsRenderer = NewObject("Buttons", t)->AddComponent<SpriteRenderer>();
        m_Display->m_ButtonA = NewObject("ButtonA", t)->AddComponent<SpriteRenderer>();
        m_Display->m_ButtonAExtra = NewObject("ButtonAExtra", t)->AddComponent<SpriteRenderer>();
        m_Display->m_ButtonB = NewObject("ButtonB", t)->AddComponent<SpriteRenderer>();
        m_Display->m_ButtonBExtra = NewObject("ButtonBExtra", t)->AddComponent<SpriteRenderer>();
        m_Share = Child<ResultShareButton>("Share", t);
        m_Share->m_Size = Vector2(100, 100);
        m_Share->get_transform()->set_position(Vector3(-100, -300, 0));
        Ref<GameObject> next = NewObject("Continue", t);
        next->get_transform()->set_position(Vector3(100, -300, 0));
        Ref<Game::SpriteText> number = AddScript<Game::SpriteText>(next);
        number->m_DigitSprites = Digits(Game::SpriteText::kSpriteCount);
        m_Continue = AddScript<NumberButton>(next);
        m_Continue->m_Size = Vector2(100, 100);

        m_Display->Init(Game::ObjectId(77));
        m_Driver->m_Actor = m_Display;
    }
    void Start(double score, float maxCombo)
    {
        Game::InGame::ScoreCounter& counter = *Game::InGame::InGameSystem::GetStatics().score;
        counter.score = score;
        counter.maxCombo = maxCombo;
        m_Display->Activate(0, 0, 0, 0);
    }
    // Frames until the display leaves its state (at most limit); the frames taken.
    int32_t FramesInState(int32_t limit = 400)
    {
        const int32_t state = m_Display->m_State;
        int32_t frames = 0;
        while (m_Display->m_State == state && frames < limit) {
            Frame(1.0 / 60);
            ++frames;
        }
        return frames;
    }
    void Tap(float x, float y)
    {
        Touch(Game::kTouchDown | Game::kTouchBegan, x, y);
        Frame(1.0 / 60);
        Touch(0);
        Frame(1.0 / 60);
    }

    Ref<StageClearDisplay> m_Display;
    Ref<ResultShareButton> m_Share;
    Ref<NumberButton> m_Continue;
};

TEST_F(Results, EachRowCountsForTwoSecondsAlsoFromZero)
{
    struct Case
    {
        double score;
        float combo;
    } cases[] = {{0, 0}, {12345, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        Start(c.score, c.combo);
        EXPECT_EQ(0, m_Display->m_ButtonsRenderer->get_enabled());
        EXPECT_EQ(0, m_Display->m_StageIndexText->GetValue());
        EXPECT_EQ(1, m_Display->m_StageText->GetValue());
        EXPECT_NEAR(12, FramesInState(), 1);
        EXPECT_FLOAT_EQ(0.7f, m_Display->m_Overlay->get_color().a);
        EXPECT_FLOAT_EQ(0.0f, m_Display->m_Faders[3]->GetFill());
        Frames(60);
        EXPECT_NEAR(c.combo * 0.5, m_Display->m_MaxComboText->GetValue(), 1);
        EXPECT_NEAR(60, FramesInState(), 1);
        EXPECT_EQ(static_cast<int32_t>(c.combo), m_Display->m_MaxComboText->GetValue());
        EXPECT_NEAR(120, FramesInState(), 1);
        EXPECT_EQ(static_cast<int64_t>(c.score), m_Display->m_ScoreText->GetValue());
        EXPECT_TRUE(m_Display->m_ButtonsRenderer->get_enabled());
        EXPECT_TRUE(m_Display->m_ButtonBExtra->get_enabled());
        EXPECT_FALSE(m_Display->m_ButtonAExtra->get_enabled());
        EXPECT_NEAR(60, FramesInState(), 1);
        EXPECT_EQ(StageClearDisplay::kWaiting, m_Display->m_State);
        EXPECT_TRUE(m_Display->m_ButtonAExtra->get_enabled());
        EXPECT_EQ(StageClearDisplay::kWaiting, m_Display->m_State);
    }
}

TEST_F(Results, ATouchEndsEachCountOnItsFrameAndASecondFingerIsIgnored)
{
    Start(5000, 25);
    FramesInState();
    ASSERT_EQ(StageClearDisplay::kComboCount, m_Display->m_State);
    // A second finger at touch-begin does nothing.
    Touch(Game::kTouchDown | Game::kTouchBegan | Game::kTouchMulti, 0, 0);
    Frame(1.0 / 60);
    Touch(0);
    Frames(2);
    EXPECT_EQ(StageClearDisplay::kComboCount, m_Display->m_State);

    Touch(Game::kTouchDown | Game::kTouchBegan, 0, 0);
    Frame(1.0 / 60);
    EXPECT_EQ(StageClearDisplay::kScoreCount, m_Display->m_State);
    EXPECT_EQ(25, m_Display->m_MaxComboText->GetValue());
    Touch(0);
    Frame(1.0 / 60);
    Tap(0, 0);
    EXPECT_EQ(StageClearDisplay::kShowButtons, m_Display->m_State);
    EXPECT_EQ(5000, m_Display->m_ScoreText->GetValue());
    // Past the counts a touch off the buttons proceeds once they are all shown.
    FramesInState();
    Tap(0, 0);
    Frame(1.0 / 60);
    EXPECT_EQ(StageClearDisplay::kDone, m_Display->m_State);
    EXPECT_TRUE(m_Display->get_IsFinished());
    EXPECT_EQ(Game::InGame::InGameControl::kResults, Game::InGame::InGameSystem::GetStatics().control->state);
}

TEST_F(Results, WithTheDialogueRunningOnlyALiftOnContinueProceedsAndStopsIt)
{
    Ref<GameObject> hudObject = NewObject("Hud");
    Ref<Game::InGame::InGameHud> hud = AddScript<Game::InGame::InGameHud>(hudObject);
    hud->m_Portrait = Child<Game::InGame::PortraitAnimator>("Portrait", hudObject->get_transform());
    hud->m_Portrait->m_WindowRenderer = NewObject("Window", hudObject->get_transform())->AddComponent<SpriteRenderer>();
    Game::InGame::InGameSystem::GetStatics().hud = hud;
    Ref<Game::InGame::DialoguePlayer> dialogue = TarnicNew<Game::InGame::DialoguePlayer>();
    Game::InGame::InGameSystem::GetStatics().dialogue = dialogue;
    dialogue->m_Loaded = true;
    dialogue->m_State = Game::InGame::DialoguePlayer::kVoice;
    // On the last stage the results start no dialogue of their own; the one running goes on.
    Save()->stage = 5;

    Start(100, 3);
    EXPECT_EQ(4, m_Display->m_StageIndexText->GetValue());
    for (int32_t i = 0; i < 4; ++i)
        FramesInState();
    ASSERT_EQ(StageClearDisplay::kWaiting, m_Display->m_State);

    // Off the buttons, and on the share button, nothing proceeds.
    Tap(0, 0);
    Tap(300, -300);
    Frame(1.0 / 60);
    EXPECT_EQ(StageClearDisplay::kWaiting, m_Display->m_State);

    // Pressed on continue, dragged off and lifted: no click, no proceed.
    Touch(Game::kTouchDown | Game::kTouchBegan, 100, -300);
    Frame(1.0 / 60);
    Touch(Game::kTouchDown, 400, 200);
    Frame(1.0 / 60);
    EXPECT_EQ(-1, m_Display->m_Selected);
    Touch(0);
    Frames(2);
    EXPECT_EQ(StageClearDisplay::kWaiting, m_Display->m_State);
    EXPECT_TRUE(dialogue->IsRunning());

    Tap(110, -290);
    Frame(1.0 / 60);
    EXPECT_EQ(StageClearDisplay::kDone, m_Display->m_State);
    EXPECT_FALSE(dialogue->IsRunning());
    EXPECT_FALSE(dialogue->m_Loaded);
}

TEST_F(Results, TheShareButtonIsButtonZeroAndSharesTheResultText)
{
    EXPECT_EQ(0, m_Share->get_Index());
    EXPECT_EQ(1, m_Continue->get_Index());
    Game::InGame::InGameSystem::GetStatics().score->score = 12345;
    Game::GameManager::GetStatics().SystemLanguage = 10;
    Ref<System::String> text = ResultShareButton::MakeShareText();
    ASSERT_TRUE(text);
    EXPECT_EQ("STAGE 1 NORMAL SCORE 12345 #Vorla", tarnic_string_to_utf8(text.Get()));
    Game::GameManager::GetStatics().SystemLanguage = Game::GameManager::kLanguageJapanese;
    Save()->playMode[0] = 1;
    Save()->stage = 3;
    EXPECT_EQ("ステージ3 エキスパート スコア12345 #Vorla",
              tarnic_string_to_utf8(ResultShareButton::MakeShareText().Get()));

    Save()->playMode[0] = 2;
    LogCapture log;
    EXPECT_FALSE(ResultShareButton::MakeShareText());
    EXPECT_TRUE(log.Contains("play mode 2 has no name"));
    Game::GameManager::GetStatics().SystemLanguage = 10;
}

} // namespace
} // namespace PanelTests

namespace PanelTests {
namespace {

using Game::InGame::StageClearDisplay;

std::string ScreenshotFile()
{
    return tarnic_string_to_utf8(Game::DeviceInfo::GetScreenshotPath().Get());
}

TEST_F(Results, AClickOnShareStoresTheBestAndSharesTheTextWithTheScreenshot)
{
    Game::GameManager::GetStatics().SystemLanguage = Game::GameManager::kLanguageUnread;
    Start(12345, 9);
    for (int32_t i = 0; i < 4; ++i)
        FramesInState();
    ASSERT_EQ(StageClearDisplay::kWaiting, m_Display->m_State);
    EXPECT_EQ(0, Save()->GetBest(0));

    Tap(-120, -280);
    EXPECT_EQ(12345, Save()->GetBest(0));
    for (int32_t i = 0; i < 10 && NativeShareRequests().empty(); ++i)
        Frame(1.0 / 60);
    const std::vector<std::vector<std::string>> expected = {
        {"STAGE 1 NORMAL SCORE 12345 #Vorla", "", ScreenshotFile()}};
    EXPECT_EQ(expected, NativeShareRequests());
    // Sharing is not continuing.
    EXPECT_EQ(StageClearDisplay::kWaiting, m_Display->m_State);
}

// The results as the game shows them: display-pool row 3 made from the display's objects as
// its prefab, spawned by the pool and ticked by the pool's tick in the player loop.
class PooledResults : public Results
{
protected:
    void SetUp() override
    {
        Results::SetUp();
        Ref<GameObject> prefab = m_Prefab = m_Display->get_gameObject();
        prefab->SetActive(false);
        m_Driver->m_Actor = nullptr;
        Ref<Array<Ref<Game::DataAsset::Entry>>> rows = Array<Ref<Game::DataAsset::Entry>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            rows[i] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("row"), i == kRow ? prefab : nullptr,
                                                        i == kRow ? 1 : 0);
        Ref<Game::DataAsset> list = TarnicNew<Game::DataAsset>();
        list->m_Entries = rows;
        m_Pool = TarnicNew<Game::InGame::DisplayPool>();
        m_Pool->Create(Game::InGame::InGameSystem::kDisplayKind, list);
        m_Pool->Prewarm(1);
        Game::InGame::InGameSystem::GetStatics().displayPool = m_Pool;
        m_Driver->m_Pool = m_Pool;
    }
    void TearDown() override
    {
        if (m_Pool)
            m_Pool->Destroy();
        m_Pool = nullptr;
        m_Prefab = nullptr;
        Results::TearDown();
    }
    static constexpr int32_t kRow = 3;
    Ref<Game::InGame::DisplayPool> m_Pool;
    Ref<GameObject> m_Prefab;
};

TEST_F(PooledResults, TheSpawnedResultsFadeCountEachRowAndProceedOnContinue)
{
    Game::InGame::ScoreCounter& counter = *Game::InGame::InGameSystem::GetStatics().score;
    counter.score = 12345;
    counter.maxCombo = 40;
    Ref<Game::Actor> spawned;
    ASSERT_TRUE(m_Pool->Spawn(kRow, spawned, 0, 0, 0));
    m_Display = TarnicCast<StageClearDisplay>(spawned.Get());
    ASSERT_TRUE(m_Display);
    EXPECT_NE(m_Prefab.Get(), m_Display->get_gameObject().Get()) << "the pool's own copy";
    EXPECT_NEAR(12, FramesInState(), 1) << "the fade";
    EXPECT_FLOAT_EQ(0.7f, m_Display->m_Overlay->get_color().a);
    EXPECT_NEAR(120, FramesInState(), 1) << "the combo's count";
    EXPECT_EQ(40, m_Display->m_MaxComboText->GetValue());
    EXPECT_NEAR(120, FramesInState(), 1) << "the score's count";
    EXPECT_NEAR(60, FramesInState(), 1) << "the buttons";
    ASSERT_EQ(StageClearDisplay::kWaiting, m_Display->m_State);
    EXPECT_EQ(12345, m_Display->m_ScoreText->GetValue());
    // A tap on continue proceeds: the controller's results state; the display stays shown.
    Tap(100, -300);
    Frame(1.0 / 60);
    EXPECT_EQ(StageClearDisplay::kDone, m_Display->m_State);
    EXPECT_EQ(Game::InGame::InGameControl::kResults, Game::InGame::InGameSystem::GetStatics().control->state);
    EXPECT_TRUE(m_Pool->AnyActive(kRow));
}

TEST_F(Results, APlayModeWithoutANameSharesNothing)
{
    Save()->playMode[0] = 2;
    Start(500, 1);
    for (int32_t i = 0; i < 4; ++i)
        FramesInState();
    LogCapture log;
    Tap(-100, -300);
    Frames(10);
    EXPECT_TRUE(log.Contains("play mode 2 has no name"));
    EXPECT_TRUE(NativeShareRequests().empty());
    EXPECT_EQ(StageClearDisplay::kWaiting, m_Display->m_State);
}

} // namespace
} // namespace PanelTests

namespace PanelTests {
namespace {

// A fill tint over a sprite of the builder's fill art, drawn on Mesa by an orthographic camera
// looking along +z at the sprite: fill 1 hides it, 0 shows it in the tint's colour.
class FillOnMesa : public Panels
{
protected:
    void TearDown() override
    {
        if (m_Camera)
            DestroyObjectImmediate(static_cast<::Object*>(m_Camera->get_gameObject()->GetNativeObjectPtr()));
        m_Camera = nullptr;
        m_Renderer = nullptr;
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath((m_Folder / "fill.assets").c_str(), ids);
        for (int32_t id : ids)
            if (::Object* object = ::Object::IDToPointer(id))
                DestroySingleObject(object);
        CleanupShaders();
        Panels::TearDown();
    }
    void WriteFillArt()
    {
        SpriteArt art;
        art.texels = 4;
        art.pixelsPerUnit = 4;
        art.fill = true;
        art.name = "fill";
        for (int i = 0; i < 16; ++i)
            art.pixels.insert(art.pixels.end(), {255, 255, 255, 255});
        SampleSharedAssets assets;
        std::string error;
        ASSERT_TRUE(MakeSpriteArtAssets(assets, art, &error)) << error;
        SerializedFileWriter writer(false, false);
        for (const auto& entry : assets.objects)
            writer.MapInstanceID(entry.second->GetInstanceID(), 0, entry.first);
        for (const auto& entry : assets.objects)
            ASSERT_TRUE(AddSampleSharedAsset(writer, entry.first, *entry.second, assets));
        ASSERT_TRUE(writer.WriteToFile((m_Folder / "fill.assets").c_str()));
    }
    template <class T> Ref<T> Loaded(int64_t localID)
    {
        const int32_t id =
            GetPersistentManager().PathAndLocalIDToInstanceID((m_Folder / "fill.assets").c_str(), localID);
        return TarnicCast<T>(static_cast<TarnicObject*>(GetManagedWrapperForInstanceID(id)));
    }
    std::vector<int> Centre()
    {
        Frames(1);
        const std::vector<uint8_t> pixels = m_Mesa.ReadAll();
        const size_t at = static_cast<size_t>((32 * 64 + 32) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    Ref<VorlaEngine::Camera> m_Camera;
    Ref<SpriteRenderer> m_Renderer;
};

TEST_F(FillOnMesa, FillOneHidesTheSpriteAndZeroShowsItInTheTintsColour)
{
    WriteFillArt();
    Ref<GameObject> eye = NewObject("Eye");
    eye->get_transform()->set_position(Vector3(0, 0, -50));
    m_Camera = eye->AddComponent<VorlaEngine::Camera>();
    m_Camera->set_orthographic(true);
    m_Camera->set_orthographicSize(4);
    m_Camera->set_clearFlags(2);
    m_Camera->set_backgroundColor(Color(0, 0, 0, 1));

    Ref<GameObject> quad = NewObject("Quad");
    quad->get_transform()->set_localScale(Vector3(4, 4, 1));
    m_Renderer = quad->AddComponent<SpriteRenderer>();
    Ref<VorlaEngine::Sprite> sprite = Loaded<VorlaEngine::Sprite>(kSampleSpriteLocalID);
    Ref<VorlaEngine::Material> material = Loaded<VorlaEngine::Material>(kSampleMaterialLocalID);
    ASSERT_TRUE(sprite);
    ASSERT_TRUE(material);
    m_Renderer->set_sprite(sprite);
    m_Renderer->set_sharedMaterial(material);
    Ref<FillTint> fill = AddScript<FillTint>(quad);
    fill->m_Renderer = m_Renderer;
    fill->m_Color = Color(1, 0.5f, 0, 1);
    fill->Init();

    EXPECT_EQ((std::vector<int>{0, 0, 0}), Centre()) << "fill 1 at start: hidden";
    fill->SetFloat(0);
    std::vector<int> shown = Centre();
    EXPECT_NEAR(255, shown[0], 3);
    EXPECT_NEAR(128, shown[1], 3);
    EXPECT_NEAR(0, shown[2], 3);
    fill->SetFloat(0.5f);
    EXPECT_NEAR(128, Centre()[0], 4);
    fill->SetColor(Color(0, 0, 1, 1));
    fill->SetFloat(0);
    EXPECT_EQ((std::vector<int>{0, 0, 255}), Centre());
    EXPECT_EQ(material.Get(), m_Renderer->get_sharedMaterial().Get()) << "no material made";
}

} // namespace
} // namespace PanelTests
