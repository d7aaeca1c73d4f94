// The menu scene root's steps from the player loop at the fixed step: the camera's flights,
// the unlock (or the completion question first), the answer, and the start of play. The
// root is given what its set-up finds (camera, event system, parts, mode display, window)
// and is stepped inside every frame's Update as the scene loader steps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/save/FileStore.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/scenes/SceneLoader.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/testing/SoundRequestLog.h"
#include "Game/testing/TestFader.h"
#include "Game/testing/WindowObjects.h"
#include "Game/ui/common/tests/MenuUiFixture.h"
#include "Game/ui/menu/MainMenuScreen.h"
#include "Game/ui/menu/MenuSceneRoot.h"
#include "Game/ui/menu/ModeDisplay.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/player/resources/ResourceManager.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/CueAudio/CueAudioPlayer.h"
#include "Scripting/CueAudio/CueAudioSheet.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/StandaloneInputModule.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace MenuUiTests {
namespace {

using Game::UI::MenuSceneRoot;
using GameTests::MakeUiChild;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// A scene part that counts what its root asks of it.
class CountingPart : public VorlaEngine::ScriptBehaviour, public virtual Game::UI::IScenePart
{
    TARNIC_CLASS(CountingPart, VorlaEngine::ScriptBehaviour)

public:
    void Init() override {}
    void Exit() override { ++m_Exits; }
    void HideNow() override {}
    void Update(float) override { ++m_Updates; }
    void Open(int32_t, bool) override {}
    void Close(bool immediate) override { m_Closes += immediate ? 1 : 0; }
    bool IsBusy() override { return false; }

    int m_Exits;
    int m_Updates;
    int m_Closes;
};

} // namespace
} // namespace MenuUiTests

TARNIC_DEFINE_CLASS(MenuUiTests::CountingPart, "MenuUiTests", "CountingPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, MenuUiTests::CountingPart, Game::UI::IScenePart);
})

namespace MenuUiTests {
namespace {

using SoundLog = GameTests::SoundRequestLog;

class SceneRoot : public MenuUiTest
{
protected:
    void SetUp() override
    {
        MenuUiTest::SetUp();
        m_Manager->m_Sound->m_Sheets = Array<Ref<CueAudio::CueAudioSheet>>::New(8);
        for (int32_t i = 0; i < 2; ++i)
            m_Manager->m_States->m_States[i] = m_Driver->get_gameObject()->AddComponent<GameTests::TestFader>().Get();
        m_Manager->m_FileStore = TarnicNew<Game::FileStore>();
        Game::GameManager::GetSaveData()->GetFilePath();
        Game::InGame::InGameSystem::GetStatics().introVoiceArmed = true;

        Ref<GameObject> object = Keep(MakeUiChild("Menu Root", nullptr, Vector2(0, 0), Vector2(640, 1136)));
        m_Events = object->AddComponent<VorlaEngine::EventSystems::EventSystem>();
        object->AddComponent<VorlaEngine::EventSystems::TouchInputModule>();
        m_Root = object->AddComponent<MenuSceneRoot>();
        m_Camera = Keep(MakeUiChild("Camera", nullptr, Vector2(0, 0), Vector2(1, 1)))->get_transform();
        m_Root->cameraTransform = m_Camera;
        m_Root->eventSystem = m_Events;
        m_Root->parts = Array<Ref<Game::UI::IScenePart>>::New(5);
        for (int i = 0; i < 5; ++i) {
            m_Parts[i] = MakeUiChild("Part", object, Vector2(0, 0), Vector2(1, 1))->AddComponent<CountingPart>();
            m_Root->parts[i] = m_Parts[i].Get();
        }
        Ref<GameObject> display = MakeUiChild("Display", object, Vector2(0, 0), Vector2(1, 1));
        m_Root->modeDisplay = display->AddComponent<Game::UI::ModeDisplay>();
        m_Root->modeDisplay->self = display->get_transform();
        m_Window = GameTests::MakeWindowObjects();
        Keep(m_Window.root);
        m_Window.window->Prepare(Ref<Game::UI::IWindowListener>(static_cast<Game::UI::IWindowListener*>(m_Root.Get())));
        m_Events->set_enabled(false);
        Ref<MenuSceneRoot> root = m_Root;
        gAfterUpdate = [root] { root->Update(Game::kTick, Game::kTick); };
        Game::SoundService::SetRequestObserver(&m_Sounds);
    }
    void TearDown() override
    {
        Game::SoundService::SetRequestObserver(nullptr);
        gAfterUpdate = nullptr;
        Game::InGame::InGameSystem::GetStatics().introVoiceArmed = false;
        m_Root = nullptr;
        m_Events = nullptr;
        m_Camera = nullptr;
        for (auto& part : m_Parts)
            part = nullptr;
        m_Window = {};
        MenuUiTest::TearDown();
    }
    void Start(int previousScene)
    {
        m_Manager->m_Scenes->m_PreviousSceneIndex = previousScene;
        m_Root->window = m_Window.window;
    }
    void Steps(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Step();
    }
    // The sound service's kit players (starting play fades the music out through them).
    void MakePlayers()
    {
        m_Manager->m_Sound->m_SePlayer = TarnicNew<CueAudio::CueAudioPlayer>();
        m_Manager->m_Sound->m_VoicePlayer = TarnicNew<CueAudio::CueAudioPlayer>();
        m_Manager->m_Sound->m_BgmPlayer = TarnicNew<CueAudio::CueAudioPlayer>();
    }
    // The players give their library references back (the library's listener with them).
    void DisposePlayers()
    {
        for (Ref<CueAudio::CueAudioPlayer> player :
             {m_Manager->m_Sound->m_SePlayer, m_Manager->m_Sound->m_VoicePlayer, m_Manager->m_Sound->m_BgmPlayer})
            player->Dispose();
    }
    Ref<GameTests::TestFader> Fader(int index)
    {
        return dynamic_cast<GameTests::TestFader*>(m_Manager->m_States->m_States[index].Get());
    }

    Ref<MenuSceneRoot> m_Root;
    Ref<VorlaEngine::EventSystems::EventSystem> m_Events;
    Ref<VorlaEngine::Transform> m_Camera;
    Ref<CountingPart> m_Parts[5];
    GameTests::WindowObjects m_Window;
    SoundLog m_Sounds;
};

// The root as the menu scene holds it, found by the scene loader (tagged "SceneRoot") and
// entered through its set-up coroutine in the player loop: it finds the camera tagged
// "MainCamera", its canvases, parts, event system and mode display itself, and the window
// prefab among the resources under "UI/Window".
class SceneRootSetUp : public SceneRoot
{
protected:
    void SetUp() override
    {
        SceneRoot::SetUp();
        gAfterUpdate = nullptr;
        m_Root->cameraTransform = nullptr;
        m_Root->eventSystem = nullptr;
        m_Root->parts = nullptr;
        m_Root->modeDisplay = nullptr;
        m_Root->get_gameObject()->set_tag(tarnic_string_new(Game::SceneLoader::kSceneRootTag));
        m_Camera->get_gameObject()->set_tag(tarnic_string_new(MenuSceneRoot::kCameraTag));
        m_CameraComponent = m_Camera->get_gameObject()->AddComponent<VorlaEngine::Camera>();
        m_CameraComponent->set_orthographic(true);
        m_Canvas = MakeUiChild("Canvas", m_Root->get_gameObject(), Vector2(0, 0), Vector2(640, 1136))
                       ->AddComponent<VorlaEngine::Canvas>();
        m_Window.root->SetActive(false);
        m_SavedResources = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        m_Resources = static_cast<ResourceManager*>(
            CreateObjectByClassID(ResourceManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Resources->AddResource("ui/window", m_Window.root->GetInstanceID());
        SetManagerInContext(ManagerContext::kResourceManager, m_Resources);
        InputSetMultiTouchEnabled(true);
    }
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kResourceManager, m_SavedResources);
        if (m_Resources)
            DestroySingleObject(m_Resources);
        m_CameraComponent = nullptr;
        m_Canvas = nullptr;
        SceneRoot::TearDown();
    }
    int32_t LoaderState() { return m_Manager->m_Scenes->GetState(); }

    Ref<VorlaEngine::Camera> m_CameraComponent;
    Ref<VorlaEngine::Canvas> m_Canvas;
    ResourceManager* m_Resources = nullptr;
    ::Object* m_SavedResources = nullptr;
};

TEST_F(SceneRootSetUp, FromTheTitleTheSetUpPreparesCameraWindowAndInputThenTheScreenFadesInFromWhite)
{
    const VorlaEngine::Color white = Game::GameConfig::GetStatics().colorWhite;
    m_Manager->m_Scenes->m_PreviousSceneIndex = 1;
    Step();
    ASSERT_EQ(Game::SceneLoader::kEntering, LoaderState()) << "the loader found the tagged root";
    ASSERT_EQ(m_Root.Get(), dynamic_cast<MenuSceneRoot*>(m_Manager->m_Scenes->GetCurrentRoot().Get()));

    // The first step: the camera and the canvases, the parts.
    Step();
    EXPECT_FALSE(m_CameraComponent->get_orthographic());
    EXPECT_EQ(2, m_CameraComponent->get_clearFlags());
    EXPECT_FLOAT_EQ(0.01f, m_CameraComponent->get_nearClipPlane());
    EXPECT_FLOAT_EQ(100.0f, m_CameraComponent->get_farClipPlane());
    EXPECT_FLOAT_EQ(60.0f, m_CameraComponent->get_fieldOfView());
    EXPECT_EQ(white, m_CameraComponent->get_backgroundColor());
    EXPECT_EQ(Vector3(0, 0, -10), m_Camera->get_localPosition());
    EXPECT_EQ(m_CameraComponent.Get(), m_Canvas->get_worldCamera().Get());
    ASSERT_TRUE(m_Root->parts);
    EXPECT_EQ(5, m_Root->parts->get_Length());
    EXPECT_TRUE(InputGetMultiTouchEnabled());

    // The second: input off, the window made under the root, multi-touch off.
    Step();
    EXPECT_EQ(m_Events.Get(), m_Root->eventSystem.Get());
    EXPECT_FALSE(m_Events->get_enabled());
    EXPECT_FALSE(InputGetMultiTouchEnabled());
    ASSERT_TRUE(m_Root->window);
    EXPECT_NE(m_Window.window.Get(), m_Root->window.Get());
    Ref<VorlaEngine::Transform> window = m_Root->window->get_transform();
    EXPECT_EQ(m_Root->get_transform().Get(), window->get_parent().Get());
    EXPECT_EQ(Vector3(0, 0, 20), window->get_localPosition());
    const float s = MenuSceneRoot::kWindowScale;
    EXPECT_EQ(Vector3(s, s, s), window->get_localScale());

    // The set-up ends on the third frame after its second step; the root runs from the next.
    Step();
    Step();
    EXPECT_EQ(Game::SceneLoader::kEntering, LoaderState());
    Step();
    EXPECT_EQ(Game::SceneLoader::kRunning, LoaderState());
    EXPECT_EQ(MenuSceneRoot::kFirstUpdate, m_Root->GetState());
    EXPECT_TRUE(m_Sounds.entries.empty());

    // Its first update: a white cover at once, the reveal over half a second, the menu music.
    Step();
    EXPECT_EQ(MenuSceneRoot::kFadingIn, m_Root->GetState());
    EXPECT_EQ(2, Fader(0)->m_Fades);
    EXPECT_FLOAT_EQ(0.0f, Fader(0)->m_LastCoverDuration);
    EXPECT_EQ(white, Fader(0)->m_LastColour);
    EXPECT_EQ(2, Fader(0)->m_Last);
    EXPECT_FLOAT_EQ(MenuSceneRoot::kFadeInValue, Fader(0)->m_LastDuration);
    const std::vector<SoundLog::Entry> music = m_Sounds.Of(SoundLog::kMusic);
    ASSERT_EQ(1u, music.size());
    EXPECT_EQ(1, music[0].slot);
    EXPECT_EQ(9, music[0].cue);
    Steps(40);
    EXPECT_EQ(MenuSceneRoot::kIdle, m_Root->GetState());
    EXPECT_TRUE(m_Events->get_enabled());
    EXPECT_FALSE(InputGetMultiTouchEnabled());
    m_Root->Leave();
    EXPECT_TRUE(InputGetMultiTouchEnabled());
}

TEST_F(SceneRoot, FromPlayTheCameraFliesInOverExactlySixtyStepsThenInputIsOn)
{
    Start(4);
    Step();
    EXPECT_EQ(MenuSceneRoot::kFlyingIn, m_Root->GetState());
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(1, m_Parts[i]->m_Closes) << "controller " << i << " starts closed";
    EXPECT_EQ(0, m_Parts[0]->m_Closes);
    EXPECT_EQ(1, Fader(0)->m_Fades) << "only the reveal on the way back from play, no cover";
    EXPECT_EQ(2, Fader(0)->m_Last);
    Steps(59);
    EXPECT_EQ(MenuSceneRoot::kFlyingIn, m_Root->GetState());
    EXPECT_GT(m_Camera->get_localPosition().z, -10.0f);
    EXPECT_FALSE(m_Events->get_enabled());
    Step();
    EXPECT_EQ(MenuSceneRoot::kIdle, m_Root->GetState());
    EXPECT_EQ(Vector3(0, 0, -10), m_Camera->get_localPosition());
    EXPECT_TRUE(m_Events->get_enabled());
    EXPECT_EQ(61, m_Parts[3]->m_Updates);

    // A single frame longer than the flight ends it at the near position.
    m_Root->state = MenuSceneRoot::kFirstUpdate;
    m_Root->timer = 0;
    m_Events->set_enabled(false);
    Step();
    ASSERT_EQ(MenuSceneRoot::kFlyingIn, m_Root->GetState());
    m_Root->Update(1.2f, 1.2f);
    EXPECT_EQ(MenuSceneRoot::kIdle, m_Root->GetState());
    EXPECT_EQ(Vector3(0, 0, -10), m_Camera->get_localPosition());
    EXPECT_TRUE(m_Events->get_enabled());
}

TEST_F(SceneRoot, AFirstEntryFadesInAtTheNearPositionAndAsksTheCompletionQuestionUntilAnswered)
{
    struct Case
    {
        bool completed;
        bool answered;
        bool asks;
    };
    const Case cases[] = {{false, false, false}, {true, true, false}, {true, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.completed ? "completed" : "not completed") + (c.answered ? ", answered" : ""));
        Ref<Game::SaveData> save = Game::GameManager::GetSaveData();
        save->flags[5] = c.completed;
        save->flags[6] = c.answered;
        m_Root->state = MenuSceneRoot::kFirstUpdate;
        const int before = Fader(0)->m_Fades;
        m_Events->set_enabled(false);
        Start(1);
        Step();
        EXPECT_EQ(Vector3(0, 0, -10), m_Camera->get_localPosition());
        EXPECT_EQ(before + 2, Fader(0)->m_Fades) << "a cover in white at once, then the reveal";
        EXPECT_EQ(MenuSceneRoot::kFadingIn, m_Root->GetState());
        // The reveal takes half a second: input waits for it.
        Steps(29);
        EXPECT_FALSE(m_Events->get_enabled());
        Steps(2);
        EXPECT_EQ(MenuSceneRoot::kIdle, m_Root->GetState());
        EXPECT_EQ(!c.asks, m_Events->get_enabled());
        EXPECT_EQ(c.asks, m_Window.window->IsOpen());
        if (!c.asks)
            continue;
        // Either answer is kept and lets input on; decide also switches option 1 off.
        struct Answer
        {
            int32_t button;
            bool optionAfter;
            int32_t cue;
        } answers[] = {{Game::UI::UIWindow::kCancel, true, MenuSceneRoot::kRefuseCue},
                       {Game::UI::UIWindow::kDecide, false, MenuSceneRoot::kDecideCue}};
        for (const Answer& a : answers) {
            SCOPED_TRACE(a.button);
            save->flags[6] = false;
            save->optionFlag1 = true;
            m_Events->set_enabled(false);
            m_Sounds = SoundLog();
            const std::string file = tarnic_string_to_utf8(save->GetFilePath().Get());
            std::remove(file.c_str());
            m_Root->OnWindowButton(a.button);
            EXPECT_TRUE(std::ifstream(file).good()) << "the answer is written at once";
            std::remove(file.c_str());
            EXPECT_TRUE(save->flags[6]);
            EXPECT_EQ(a.optionAfter, save->optionFlag1);
            EXPECT_TRUE(m_Events->get_enabled());
            const std::vector<SoundLog::Entry> cues = m_Sounds.Of(SoundLog::kEffect);
            ASSERT_EQ(1u, cues.size());
            EXPECT_EQ(a.cue, cues[0].cue);
        }
        m_Window.window->Close(true);
    }
}

TEST_F(SceneRoot, TheStartBlockLastsTheFrameAPartSetItIn)
{
    Start(4);
    Steps(61);
    ASSERT_EQ(MenuSceneRoot::kIdle, m_Root->GetState());
    // The main menu's START in the frame a part blocked it does nothing; in the next it starts.
    MakePlayers();
    Ref<Game::UI::MainMenuScreen> menu =
        MakeUiChild("Main Menu", m_Root->get_gameObject(), Vector2(0, 0), Vector2(1, 1))
            ->AddComponent<Game::UI::MainMenuScreen>();
    menu->sceneRoot = m_Root;
    m_Root->SetStartBlocked(true);
    EXPECT_TRUE(m_Root->IsStartBlocked());
    menu->OnStart();
    EXPECT_EQ(MenuSceneRoot::kIdle, m_Root->GetState());
    Step();
    EXPECT_FALSE(m_Root->IsStartBlocked()) << "cleared at the end of every update";
    menu->OnStart();
    EXPECT_EQ(MenuSceneRoot::kLeavingForPlay, m_Root->GetState());
    m_Root->state = MenuSceneRoot::kIdle;
    DisposePlayers();
}

// START from the idle menu: input off and the stage voice disarmed at once, the start cue and
// the music's one-second fade; the camera flies out for 1 s and stays far, the mode's voice
// comes at the first update after 0.6 s with no voice playing (none while one plays to the
// flight's end), the screen is covered in white by the state fader, and once it is idle the
// render texture is made and the play scene (4) loads.
TEST_F(SceneRoot, StartingPlayFliesOutCoversTheScreenAndThenFinishes)
{
    Start(4);
    Steps(61);
    ASSERT_EQ(MenuSceneRoot::kIdle, m_Root->GetState());
    MakePlayers();
    Ref<Game::InGame::InGameControl> control = TarnicNew<Game::InGame::InGameControl>();
    Game::InGame::InGameSystem::GetStatics().control = control;
    Ref<Game::SaveData> save = Game::GameManager::GetSaveData();
    save->qualityLevel = 2;
    struct Case
    {
        int32_t mode;
        float busyUntil;
        int32_t voice; // -1 none
    } cases[] = {{0, 0, 118}, {1, 0, 156}, {2, 0, 118}, {-1, 0, 156}, {0, 0.8f, 118}, {1, 2.0f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", a voice playing until " << c.busyUntil);
        m_Root->state = MenuSceneRoot::kIdle;
        m_Camera->set_localPosition(m_Root->nearCameraPosition);
        m_Events->set_enabled(true);
        Game::InGame::InGameSystem::GetStatics().introVoiceArmed = true;
        save->playMode[0] = c.mode;
        m_Sounds = SoundLog();
        m_Sounds.timer = &m_Root->timer;
        m_Sounds.busyUntil = c.busyUntil;
        const int covers = Fader(1)->m_Fades;

        m_Root->StartGame();
        EXPECT_FALSE(m_Events->get_enabled());
        EXPECT_FALSE(Game::InGame::InGameSystem::GetStatics().introVoiceArmed);
        EXPECT_EQ(MenuSceneRoot::kLeavingForPlay, m_Root->GetState());
        const std::vector<SoundLog::Entry> cues = m_Sounds.Of(SoundLog::kEffect);
        ASSERT_EQ(1u, cues.size());
        EXPECT_EQ(0, cues[0].slot);
        EXPECT_EQ(MenuSceneRoot::kStartCue, cues[0].cue);
        const std::vector<SoundLog::Entry> fades = m_Sounds.Of(SoundLog::kMusicFadeOut);
        ASSERT_EQ(1u, fades.size());
        EXPECT_FLOAT_EQ(1.0f, fades[0].seconds);

        int steps = 0;
        float voiceAt = -1, before = -1;
        while (m_Root->GetState() == MenuSceneRoot::kLeavingForPlay && steps < 70) {
            const float last = m_Root->timer;
            const bool voiced = m_Sounds.voiced;
            Step();
            ++steps;
            if (!voiced && m_Sounds.voiced) {
                voiceAt = m_Root->timer;
                before = last;
            }
            if (steps == 59) {
                EXPECT_EQ(MenuSceneRoot::kLeavingForPlay, m_Root->GetState());
                EXPECT_EQ(covers, Fader(1)->m_Fades) << "no cover during the flight";
            }
        }
        // The flight's second ends within two steps of the sixtieth.
        EXPECT_GE(steps, 60);
        EXPECT_LE(steps, 61);
        const std::vector<SoundLog::Entry> voices = m_Sounds.Of(SoundLog::kVoice);
        if (c.voice < 0) {
            EXPECT_TRUE(voices.empty());
        } else {
            ASSERT_EQ(1u, voices.size());
            EXPECT_EQ(0, voices[0].slot);
            EXPECT_EQ(c.voice, voices[0].cue);
            // The first update past 0.6 s, or past the voice that was playing.
            const float from = std::max(MenuSceneRoot::kVoiceDelay, c.busyUntil);
            EXPECT_GT(voiceAt, from);
            EXPECT_LE(before, from + 0.0001f);
        }
        EXPECT_EQ(m_Root->farCameraPosition, m_Camera->get_localPosition()) << "the flight ends far";
        EXPECT_EQ(covers + 1, Fader(1)->m_Fades);
        EXPECT_EQ(1, Fader(1)->m_Last) << "a cover";
        EXPECT_FLOAT_EQ(0.0f, Fader(1)->m_LastCoverDuration);
        EXPECT_EQ(Game::GameConfig::GetStatics().colorWhite, Fader(1)->m_LastColour);
        EXPECT_EQ(MenuSceneRoot::kWaitingForPlay, m_Root->GetState());
    }
    // The instant cover is idle at once: the render texture at the quality's size, then play.
    EXPECT_FALSE(control->renderTexture);
    {
        // The fixture's device makes no render targets: the texture's storage is refused, the
        // only problem of these steps.
        LogCapture log;
        Steps(2);
        for (const std::string& problem : log.Problems())
            EXPECT_NE(std::string::npos, problem.find("RenderTexture.Create failed")) << problem;
    }
    EXPECT_EQ(MenuSceneRoot::kDone, m_Root->GetState());
    EXPECT_EQ(MenuSceneRoot::kPlayScene, m_Manager->m_Scenes->m_SceneIndex) << "the play scene is loading";
    ASSERT_TRUE(control->renderTexture);
    const Game::Vector2i size = Game::GameConfig::GetStatics().renderSizes[2];
    EXPECT_EQ(size.x, control->renderTexture->get_width());
    EXPECT_EQ(size.y, control->renderTexture->get_height());
    VorlaEngine::Object::DestroyImmediate(control->renderTexture);
    control->renderTexture = nullptr;
    Game::InGame::InGameSystem::GetStatics().control = nullptr;
    DisposePlayers();
}

TEST_F(SceneRoot, LeavingTellsEveryPartOnce)
{
    Start(1);
    Steps(2);
    m_Root->Leave();
    for (auto& part : m_Parts)
        EXPECT_EQ(1, part->m_Exits);
}

} // namespace
} // namespace MenuUiTests
