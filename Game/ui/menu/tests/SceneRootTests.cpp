// The menu scene root's steps from the player loop at the fixed step: the camera's flights,
// the unlock (or the completion question first), the answer, and the start of play. The
// root is given what its set-up finds (camera, event system, parts, mode display, window)
// and is stepped inside every frame's Update as the scene loader steps it.
#include <gtest/gtest.h>

#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/save/FileStore.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/testing/TestFader.h"
#include "Game/testing/WindowObjects.h"
#include "Game/ui/common/tests/MenuUiFixture.h"
#include "Game/ui/menu/MenuSceneRoot.h"
#include "Game/ui/menu/ModeDisplay.h"
#include "Scripting/CueAudio/CueAudioPlayer.h"
#include "Scripting/CueAudio/CueAudioSheet.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/StandaloneInputModule.h"
#include "Scripting/UI/graphics/Image.h"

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
    }
    void TearDown() override
    {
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
    Ref<GameTests::TestFader> Fader(int index)
    {
        return dynamic_cast<GameTests::TestFader*>(m_Manager->m_States->m_States[index].Get());
    }

    Ref<MenuSceneRoot> m_Root;
    Ref<VorlaEngine::EventSystems::EventSystem> m_Events;
    Ref<VorlaEngine::Transform> m_Camera;
    Ref<CountingPart> m_Parts[5];
    GameTests::WindowObjects m_Window;
};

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
        save->optionFlag1 = true;
        m_Root->OnWindowButton(Game::UI::UIWindow::kDecide);
        EXPECT_TRUE(save->flags[6]);
        EXPECT_FALSE(save->optionFlag1);
        EXPECT_TRUE(m_Events->get_enabled());
        m_Window.window->Close(true);
    }
}

TEST_F(SceneRoot, TheStartBlockLastsTheFrameAPartSetItIn)
{
    Start(4);
    Steps(61);
    ASSERT_EQ(MenuSceneRoot::kIdle, m_Root->GetState());
    m_Root->SetStartBlocked(true);
    EXPECT_TRUE(m_Root->IsStartBlocked());
    Step();
    EXPECT_FALSE(m_Root->IsStartBlocked()) << "cleared at the end of every update";
}

// START from the idle menu: input off and the stage voice disarmed at once; the camera flies
// out for 1 s and stays far, the screen is covered by the state fader, and once it is idle
// the root is done with the play scene (4) loading.
TEST_F(SceneRoot, StartingPlayFliesOutCoversTheScreenAndThenFinishes)
{
    Start(4);
    Steps(61);
    ASSERT_EQ(MenuSceneRoot::kIdle, m_Root->GetState());
    m_Manager->m_Sound->m_SePlayer = TarnicNew<CueAudio::CueAudioPlayer>();
    m_Manager->m_Sound->m_VoicePlayer = TarnicNew<CueAudio::CueAudioPlayer>();
    m_Manager->m_Sound->m_BgmPlayer = TarnicNew<CueAudio::CueAudioPlayer>();
    const int covers = Fader(1)->m_Fades;
    m_Root->StartGame();
    EXPECT_FALSE(m_Events->get_enabled());
    EXPECT_FALSE(Game::InGame::InGameSystem::GetStatics().introVoiceArmed);
    EXPECT_EQ(MenuSceneRoot::kLeavingForPlay, m_Root->GetState());
    Steps(59);
    EXPECT_EQ(MenuSceneRoot::kLeavingForPlay, m_Root->GetState());
    EXPECT_EQ(covers, Fader(1)->m_Fades) << "no cover during the flight";
    // The flight's second ends within two more steps; the instant cover is idle at once.
    int steps = 0;
    while (m_Root->GetState() == MenuSceneRoot::kLeavingForPlay && steps < 5) {
        Step();
        ++steps;
    }
    EXPECT_LE(steps, 2);
    EXPECT_EQ(m_Root->farCameraPosition, m_Camera->get_localPosition()) << "the flight ends far";
    EXPECT_EQ(covers + 1, Fader(1)->m_Fades);
    EXPECT_EQ(1, Fader(1)->m_Last) << "a cover";
    Steps(2);
    EXPECT_EQ(MenuSceneRoot::kDone, m_Root->GetState());
    EXPECT_EQ(MenuSceneRoot::kPlayScene, m_Manager->m_Scenes->m_SceneIndex) << "the play scene is loading";
    // The players give their library references back (the library's listener with them).
    for (Ref<CueAudio::CueAudioPlayer> player :
         {m_Manager->m_Sound->m_SePlayer, m_Manager->m_Sound->m_VoicePlayer, m_Manager->m_Sound->m_BgmPlayer})
        player->Dispose();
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
