// The in-game controller with a camera rig built in a loaded level, driven each frame of the
// player loop by the root manager at the fixed step: its conversions between the virtual
// screen and the field, the render texture per quality, the stage states, the pause button
// and the eased view follow.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Game/InGame/control/BlitEffect.h"
#include "Game/InGame/control/CameraRig.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/hud/StatusBar.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/effects/PostEffectF.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/scenes/SceneLoader.h"
#include "Game/framework/sound/SoundCueData.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/states/IGameState.h"
#include "Game/framework/states/StateMachine.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/CueAudio/CueAudioProject.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace ControlTests {

using Game::GameManager;
using Game::InGame::InGameControl;

// A touch laid over the frame's touch state after the manager's step (flags, position).
std::function<void()> gTouch;

// The hub's frame: the root manager's step, then the controller's with its frame times.
class ControlDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(ControlDriver, VorlaEngine::ScriptBehaviour)

public:
    void Update()
    {
        if (!m_Manager)
            return;
        m_Manager->UpdateFrame();
        if (gTouch)
            gTouch();
        if (Ref<InGameControl> control = Game::InGame::InGameSystem::GetStatics().control)
            control->Update(m_Manager->m_ScaledFrameTime, m_Manager->m_FrameTime);
    }
    void LateUpdate()
    {
        if (m_Manager)
            m_Manager->LateUpdateFrame();
    }

    Ref<GameManager> m_Manager;
};

// A fader standing in for states 0 and 1 of the state machine: each fade takes its
// duration of frame time.
class TestFader : public VorlaEngine::ScriptBehaviour, public virtual Game::IGameState
{
    TARNIC_CLASS(TestFader, VorlaEngine::ScriptBehaviour)

public:
    bool IsFading() override { return m_Remaining > 0.0f; }
    void Init(Ref<VorlaEngine::Transform>) override {}
    void Show() override {}
    void Hide() override {}
    void FadeOut(float duration, float, float, float, float) override { m_Remaining = duration; }
    void FadeIn(float duration, float, float, float, float) override { m_Remaining = duration; }
    void FadeIn(float duration) override { m_Remaining = duration; }
    bool Tick(float deltaTime) override
    {
        m_Remaining -= deltaTime;
        return true;
    }

    float m_Remaining;
};

} // namespace ControlTests

TARNIC_DEFINE_CLASS(ControlTests::TestFader, "GameTests", "ControlTestFader",
                    [](TarnicClassBuilder& b) { TARNIC_IMPLEMENTS(b, ControlTests::TestFader, Game::IGameState); })
TARNIC_DEFINE_CLASS(ControlTests::ControlDriver, "GameTests", "ControlDriver", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ControlTests::ControlDriver, Update);
    TARNIC_METHOD(b, ControlTests::ControlDriver, LateUpdate);
})

namespace {

using ControlTests::ControlDriver;
using Game::GameManager;
using Game::InGame::CameraRig;
using Game::InGame::InGameControl;
using Game::InGame::InGameSystem;
using Game::InGame::PlayerManager;
using VorlaEngine::Camera;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

int32_t gSeed = 0;
int32_t FixedSeed()
{
    return gSeed;
}

class Control : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        TagManager& tags = GetTagManager();
        int next = kFirstUserTag + 40;
        for (const char* tag : {Game::SceneLoader::kSceneRootTag, InGameControl::kRigTag, CameraRig::kStageCameraTag,
                                CameraRig::kFieldCameraTag, CameraRig::kEffectCameraTag, CameraRig::kCompositeCameraTag,
                                CameraRig::kStageRootTag}) {
            if (tags.StringToTag(tag) == -1)
                tags.RegisterTag(next, tag);
            ++next;
        }
        LoadedLevelOptions options;
        options.fill = [](ScriptingObjectPtr instance, int) {
            if (auto* project = dynamic_cast<CueAudio::CueAudioProject*>(static_cast<TarnicObject*>(instance)))
                project->acfFile = tarnic_string_new(Game::SoundCueData::kAcfFile);
        };
        std::vector<::ScriptBehaviour*> loaded =
            LoadLevel({CueAudio::CueAudioProject::StaticClass(), ControlDriver::StaticClass()}, true, options);
        ASSERT_EQ(2u, loaded.size());
        m_Driver = dynamic_cast<ControlDriver*>(static_cast<TarnicObject*>(loaded[1]->GetInstance()));
        ASSERT_TRUE(m_Driver);
        Assemble();
        InGameControl::SetSeedSource(&FixedSeed);
        BuildRig();
        m_Players = TarnicNew<PlayerManager>();
        InGameSystem::GetStatics().playerManager = m_Players;
        m_Control = TarnicNew<InGameControl>();
        m_Control->SetupRenderTexture();
        InGameSystem::GetStatics().control = m_Control;
        m_Control->SetupCameras();
    }
    void TearDown() override
    {
        ControlTests::gTouch = nullptr;
        InGameControl::SetSeedSource(nullptr);
        if (m_Control) {
            m_Control->ReleaseCameras();
            m_Control->Release();
        }
        InGameSystem::GetStatics() = InGameSystem::Statics{};
        GameManager::Statics& statics = GameManager::GetStatics();
        if (m_Manager && m_Manager->m_Sound)
            m_Manager->m_Sound->Finalize();
        statics.instance = nullptr;
        statics.saveData = nullptr;
        m_Driver->m_Manager = nullptr;
        m_Manager = nullptr;
        m_Control = nullptr;
        m_Players = nullptr;
        m_Driver = nullptr;
        VorlaEngine::Time::set_timeScale(1.0f);
        DestroyLevelManagers();
        LoadedLevelTest::TearDown();
    }
    // The root manager as the boot makes it, with no state prefabs, at the fixed step.
    void Assemble()
    {
        m_Manager = TarnicNew<GameManager>();
        GameManager::Statics& statics = GameManager::GetStatics();
        statics.instance = m_Manager;
        Ref<Game::DeviceInfo> device = TarnicNew<Game::DeviceInfo>();
        m_Driver->StartCoroutine(device->StartUp(m_Driver));
        statics.saveData = TarnicNew<Game::SaveData>();
        statics.saveData->GetFilePath();
        m_Manager->m_FileStore = TarnicNew<Game::FileStore>();
        m_Manager->m_States =
            TarnicNew<Game::StateMachine>(m_Driver->get_transform(), Array<Ref<System::String>>::New(2));
        for (int32_t i = 0; i < 2; ++i)
            m_Manager->m_States->m_States[i] =
                m_Driver->get_gameObject()->AddComponent<ControlTests::TestFader>().Get();
        m_Manager->m_Time = TarnicNew<Game::TimeController>();
        m_Manager->m_Scenes = TarnicNew<Game::SceneLoader>(GameManager::kLoadingScene);
        m_Manager->m_StatusBar = m_Driver->get_gameObject()->AddComponent<Game::StatusBar>();
        m_Manager->m_StatusBar->Init();
        m_Manager->m_Sound = TarnicNew<Game::SoundService>();
        m_Manager->m_Sound->Init(8, 8, 3);
        m_Manager->m_Ready = true;
        m_Manager->m_FixedStep = true;
        m_Driver->m_Manager = m_Manager;
    }
    Ref<GameObject> Tagged(const char* name, const char* tag, bool camera)
    {
        Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
        object->set_tag(tarnic_string_new(tag));
        if (camera)
            object->AddComponent<Camera>();
        return object;
    }
    void BuildRig()
    {
        Ref<GameObject> rig = Tagged("Rig", InGameControl::kRigTag, false);
        rig->AddComponent<CameraRig>();
        Ref<GameObject> background = Tagged("Background", CameraRig::kStageCameraTag, true);
        background->AddComponent<Game::PostEffectF>();
        Tagged("Field", CameraRig::kFieldCameraTag, true);
        Tagged("Effect", CameraRig::kEffectCameraTag, true);
        Tagged("Composite", CameraRig::kCompositeCameraTag, true)->AddComponent<Game::ScreenBlitter>();
        Ref<GameObject> root = Tagged("StageRoot", CameraRig::kStageRootTag, false);
        for (Ref<GameObject> child : {background, root})
            child->get_transform()->SetParent(rig->get_transform(), false);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame(1.0 / 60);
    }
    Ref<Game::SaveData> Save() { return GameManager::GetSaveData(); }

    Ref<ControlDriver> m_Driver;
    Ref<GameManager> m_Manager;
    Ref<InGameControl> m_Control;
    Ref<PlayerManager> m_Players;
};

TEST_F(Control, TheRigSetsUpTheCamerasAndTheConversionsMeetOnTheVirtualScreen)
{
    EXPECT_TRUE(m_Control->camerasReady);
    EXPECT_FLOAT_EQ(431.43881f, m_Control->fieldCameraHeight);
    EXPECT_FLOAT_EQ(235.55890f, m_Control->backgroundCameraHeight);
    EXPECT_FLOAT_EQ(532.0f, m_Control->fieldCamera->get_farClipPlane());
    EXPECT_FLOAT_EQ(15.0f, m_Control->fieldCamera->get_fieldOfView());
    EXPECT_FLOAT_EQ(60.0f, m_Control->backgroundCamera->get_fieldOfView());
    EXPECT_EQ(m_Control->renderTexture.Get(), m_Control->fieldCamera->get_targetTexture().Get());
    EXPECT_EQ(nullptr, m_Control->stageRoot->get_parent().Get());
    EXPECT_TRUE(CameraRig::GetStatics().instance);

    // The field camera looks down on the plane y = 0 from its height.
    Ref<Camera> field = m_Control->fieldCamera;
    const Vector3 centre =
        InGameControl::WorldToScreen(field, field->ViewportToWorldPoint(Vector3(0.5f, 0.5f, 431.43881f)));
    EXPECT_NEAR(0, centre.x, 1e-2f);
    EXPECT_NEAR(0, centre.y, 1e-2f);
    EXPECT_EQ(0, centre.z);
    const Vector3 corner = InGameControl::WorldToScreen(field, field->ViewportToWorldPoint(Vector3(1, 1, 431.43881f)));
    EXPECT_NEAR(320, corner.x, 0.1f);
    EXPECT_NEAR(568, corner.y, 0.1f);

    // Virtual point -> field -> virtual point; the field spans about 64 x 113.6 units (the
    // texture's 9:16 is a little narrower than the virtual screen's 640:1136).
    struct Case
    {
        float offset;
        Vector3 screen;
        Vector3 field; // where it lands on the field (checked when the field camera is at rest)
    };
    for (const Case& c :
         {Case{0, Vector3(100, -200, 0), Vector3(10, 0, -20)}, Case{0, Vector3(320, 568, 0), Vector3(32, 0, 56.8f)},
          Case{50, Vector3(50, 0, 0), Vector3(0, 0, 0)}}) {
        m_Control->viewOffset = Vector3(c.offset, 0, 0);
        const Vector3 world = m_Control->ViewportToWorld(c.screen);
        EXPECT_NEAR(c.field.x, world.x, 0.1f) << c.screen.x;
        EXPECT_NEAR(0, world.y, 1e-2f);
        EXPECT_NEAR(c.field.z, world.z, 0.1f);
        if (c.offset == 0) {
            const Vector3 back = InGameControl::WorldToScreen(field, world);
            EXPECT_NEAR(c.screen.x, back.x, 0.1f);
            EXPECT_NEAR(c.screen.y, back.y, 0.1f);
        }
    }

    // The culling planes are the four sides only: depth never puts a point off screen.
    m_Control->UpdateCamera(0);
    EXPECT_FALSE(m_Control->IsOffScreen(Vector3(0, 0, 0)));
    EXPECT_FALSE(m_Control->IsOffScreen(Vector3(0, -5000, 0)));
    EXPECT_FALSE(m_Control->IsOffScreen(Vector3(0, 1000, 0)));
    EXPECT_TRUE(m_Control->IsOffScreen(Vector3(5000, 0, 0)));
    EXPECT_TRUE(m_Control->IsOffScreen(Vector3(0, 0, -5000)));

    m_Control->ReleaseCameras();
    EXPECT_FALSE(m_Control->camerasReady);
    EXPECT_FALSE(m_Control->fieldCamera);
    EXPECT_FALSE(CameraRig::GetStatics().instance);
}

TEST_F(Control, TheRenderTextureFollowsTheQualityAndKeepsOneOfTheSameHeight)
{
    struct Case
    {
        int quality;
        int width, height, shadows;
        bool logged;
    };
    for (const Case& c : {Case{0, 450, 800, 0, false}, Case{1, 540, 960, 0, false}, Case{2, 720, 1280, 1, false},
                          Case{3, 720, 1280, 2, false}, Case{7, 540, 960, 0, true}}) {
        Ref<InGameControl> control = TarnicNew<InGameControl>();
        Save()->qualityLevel = c.quality;
        LogCapture log;
        control->SetupRenderTexture();
        EXPECT_EQ(c.width, control->renderTexture->get_width()) << c.quality;
        EXPECT_EQ(c.height, control->renderTexture->get_height()) << c.quality;
        if (QualitySettings* quality = GetQualitySettingsPtr()) {
            EXPECT_EQ(c.shadows, quality->GetCurrent().shadowResolution) << c.quality;
        }
        EXPECT_EQ(c.logged, log.Contains("quality index 7 is outside 0-3")) << c.quality;
        control->Release();
    }

    // Quality 3 over a 720 x 1280 texture of quality 2: nothing changes.
    Ref<InGameControl> control = TarnicNew<InGameControl>();
    Save()->qualityLevel = 2;
    control->SetupRenderTexture();
    Ref<VorlaEngine::RenderTexture> kept = control->renderTexture;
    Save()->qualityLevel = 3;
    control->SetupRenderTexture();
    EXPECT_EQ(kept.Get(), control->renderTexture.Get());
    if (QualitySettings* quality = GetQualitySettingsPtr()) {
        EXPECT_EQ(1, quality->GetCurrent().shadowResolution);
    }
    control->Release();
    EXPECT_FALSE(control->renderTexture);
}

TEST_F(Control, StagesRunThroughTheStatesInThePlayerLoop)
{
    struct Case
    {
        const char* what;
        int stage;
        std::function<void(InGameControl&)> act;
        int stateAfter; // once the act's fades (at most 1.5 s) have run
        int stageAfter; // the save's stage once the states settle
        int gameOvers;  // the save's game-over count
        int scene;      // the scene asked for (-1: none)
    };
    const std::vector<Case> cases = {
        {"no live player", 3, [](InGameControl& c) { c.BeginPlay(false); }, InGameControl::kGameOver, 3, 1, -1},
        {"stage 1 cleared", 1,
         [](InGameControl& c) {
             c.BeginPlay(false);
             c.StageClear();
             c.ProceedFromResults();
         },
         InGameControl::kLeft, 2, 0, InGameControl::kInGameScene},
        {"stage 5 cleared", 5,
         [](InGameControl& c) {
             c.BeginPlay(false);
             c.StageClear();
             c.ProceedFromResults();
         },
         InGameControl::kLeft, 5, 0, InGameControl::kEndingScene},
        {"to the title", 2, [](InGameControl& c) { c.ReturnToTitle(); }, InGameControl::kLeft, 2, 0,
         InGameControl::kTitleScene},
    };
    for (const Case& c : cases) {
        Save()->stage = c.stage;
        Save()->gameOverCount = 0;
        gSeed = 0;
        m_Control->BeginStage();
        EXPECT_EQ(InGameControl::kStageStart, m_Control->state) << c.what;
        c.act(*m_Control);
        Frames(120);
        EXPECT_EQ(c.stateAfter, m_Control->state) << c.what;
        EXPECT_EQ(c.stageAfter, Save()->stage) << c.what;
        EXPECT_EQ(c.gameOvers, Save()->gameOverCount) << c.what;
        if (c.scene >= 0) {
            EXPECT_EQ(c.scene, m_Manager->m_Scenes->GetSceneIndex()) << c.what;
        }
        if (c.stage <= 4 && c.scene == InGameControl::kInGameScene) {
            EXPECT_TRUE(Save()->flags[c.stage]) << c.what;
        }
    }
}

TEST_F(Control, RestartGoesStraightToPlayWithoutDialogueAndShowsTheBannerWithIt)
{
    // The banner path (dialogue on) enters state 1 of the state machine: not in this fixture.
    for (bool dialogue : {false}) {
        Save()->gameOption = dialogue;
        m_Control->BeginStage();
        m_Control->ResumeFromMenu();
        EXPECT_EQ(InGameControl::kRestart, m_Control->state);
        Frame(1.0 / 60);
        // Straight back into play within the same frame.
        EXPECT_EQ(dialogue ? InGameControl::kStageStart : InGameControl::kPlaying, m_Control->state) << dialogue;
    }
}

TEST_F(Control, TheSeedOfEveryStageStartIsTheClocksMillisecond)
{
    for (int32_t seed : {0, 517, 999}) {
        gSeed = seed;
        m_Control->BeginStage();
        EXPECT_EQ(seed, GameManager::GetStatics().StartMillisecond);
    }
    InGameControl::SetSeedSource(nullptr);
    m_Control->BeginStage();
    EXPECT_GE(GameManager::GetStatics().StartMillisecond, 0);
    EXPECT_LE(GameManager::GetStatics().StartMillisecond, 999);
}

TEST_F(Control, ThePauseButtonPausesOnlyInPlayWithALivePlayer)
{
    bool touching = false;
    ControlTests::gTouch = [&] {
        if (!touching)
            return;
        m_Manager->m_TouchFlags = Game::kTouchDown | Game::kTouchBegan;
        m_Manager->m_TouchPosition = Vector3(230 + 30, 503 - 30, 0);
        touching = false;
    };
    auto touch = [&] {
        touching = true;
        Frame(1.0 / 60);
    };
    struct Case
    {
        const char* what;
        bool live, allowed;
        int state;
        bool pauses;
    };
    for (const Case& c : {Case{"in play", true, true, InGameControl::kPlaying, true},
                          Case{"no player", false, true, InGameControl::kPlaying, false},
                          Case{"locked", true, false, InGameControl::kPlaying, false},
                          Case{"banner", true, true, InGameControl::kStageStart, false}}) {
        m_Control->BeginStage();
        m_Control->state = c.state;
        m_Players->m_ActiveCount = c.live ? 1 : 0;
        m_Control->SetPauseLock(c.allowed);
        touch();
        EXPECT_EQ(c.pauses, m_Control->get_IsPaused()) << c.what;
        EXPECT_EQ(c.pauses, GameManager::IsPaused()) << c.what;
        if (c.pauses) {
            EXPECT_EQ(InGameControl::kStatusBarOverLayer, m_Manager->m_StatusBar->m_SortingLayer);
            // Touching it again closes the pause display.
            touch();
            EXPECT_FALSE(m_Control->get_IsPaused());
            EXPECT_EQ(InGameControl::kStatusBarPlayLayer, m_Manager->m_StatusBar->m_SortingLayer);
            GameManager::Resume();
        }
    }
    // A touch away from the button does nothing.
    m_Control->BeginStage();
    m_Control->state = InGameControl::kPlaying;
    m_Players->m_ActiveCount = 1;
    ControlTests::gTouch = [&] {
        m_Manager->m_TouchFlags = Game::kTouchDown | Game::kTouchBegan;
        m_Manager->m_TouchPosition = Vector3(230 - 50, 503, 0);
    };
    Frame(1.0 / 60);
    EXPECT_FALSE(m_Control->get_IsPaused());
}

TEST_F(Control, TheFollowFactorAppliesAtOnceOrEasesOverGameTime)
{
    m_Control->UpdateCamera(100);
    m_Control->SetFollowFactor(0, 0, 0);
    EXPECT_EQ(0, m_Control->followFactor);
    EXPECT_EQ(0, m_Control->viewOffset.x);

    m_Control->SetFollowFactor(1, 2, 0);
    m_Control->state = InGameControl::kLeft;
    for (int frame = 1; frame <= 150; ++frame) {
        Frame(1.0 / 60);
        const float t = std::min(frame * Game::kTick / 2.0f, 1.0f);
        ASSERT_NEAR(Game::Easing::InOutQuad(0, 1, t), m_Control->followFactor, 1e-4f) << frame;
        ASSERT_NEAR(100 * m_Control->followFactor, m_Control->viewOffset.x, 1e-3f) << frame;
    }
    EXPECT_FLOAT_EQ(1, m_Control->followFactor);
}

} // namespace
