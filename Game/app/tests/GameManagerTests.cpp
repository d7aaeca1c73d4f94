// The root manager and its facade, driven from a behaviour's Update and LateUpdate through
// player-loop frames, as the boot behaviour drives it: touches come from the shell's
// scripted input on its 750 x 1334 phone screen, the sound service plays the sample audio
// data into the null sink, save files go to the program's persistent data folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Classes/AppLifecycle.h"
#include "Classes/input/tests/InputFixture.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/hud/StatusBar.h"
#include "Game/InGame/items/Item.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/Sample/SampleRoot.h"
#include "Game/app/BootState.h"
#include "Game/app/DebugGuiHelper.h"
#include "Game/app/GameMain.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/scenes/SceneLoader.h"
#include "Game/framework/sound/SoundCueData.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/states/StateMachine.h"
#include "Game/testing/TestFader.h"
#include "Game/testing/WindowObjects.h"
#include "Game/ui/common/IWindowListener.h"
#include "Game/ui/common/UIWindow.h"
#include "Platform/cueaudio/CueAudio.h"
#include "Platform/system/ApplicationFolders.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/ios/PlatformServices.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/player/resources/ResourceManager.h"
#include "Runtime/player/splash/SplashScreen.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/CueAudio/CueAudioPlugin.h"
#include "Scripting/CueAudio/CueAudioProject.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Tools/data-builder/SoundData.h"

namespace BootTests {

using Game::GameManager;

// Runs after each frame's manager step, inside the player loop's Update.
std::function<void()> gAfterUpdate;

// Steps the root manager as the boot behaviour does, once it is the singleton.
class ManagerDriver : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(ManagerDriver, VorlaEngine::ScriptBehaviour)

    void Update()
    {
        if (m_Manager)
            m_Manager->UpdateFrame();
        if (gAfterUpdate)
            gAfterUpdate();
    }
    void LateUpdate()
    {
        if (m_Manager)
            m_Manager->LateUpdateFrame();
    }
    void OnApplicationPause(bool paused)
    {
        if (!m_Manager)
            return;
        if (paused)
            m_Manager->OnApplicationPause();
        else
            m_Manager->OnApplicationResume();
    }

    Ref<GameManager> m_Manager;
};

using GameTests::TestFader;

} // namespace BootTests

TARNIC_DEFINE_CLASS(BootTests::ManagerDriver, "BootTests", "ManagerDriver", [](TarnicClassBuilder& b) {
    b.Field("manager", &BootTests::ManagerDriver::m_Manager, kTarnicFieldPrivate);
    TARNIC_METHOD(b, BootTests::ManagerDriver, Update);
    TARNIC_METHOD(b, BootTests::ManagerDriver, LateUpdate);
    TARNIC_METHOD(b, BootTests::ManagerDriver, OnApplicationPause);
})

namespace BootTests {
namespace {

std::string ExceptionOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return tarnic_class_get_full_name(wrapper.GetException()->GetClass());
    }
    return std::string();
}

int gPauses = 0;
void CountPause()
{
    ++gPauses;
}

class RootManager : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        m_Shell.Start();
        gAfterUpdate = nullptr;
        const std::filesystem::path raw = std::filesystem::path(m_Sound.Path()) / "Raw";
        std::string error;
        ASSERT_TRUE(WriteSoundData(m_Sound.Path(), &error)) << error;
        m_SavedStreamingAssets = GetApplicationFolder(kApplicationFolderStreamingAssets).c_str();
        SetApplicationFolder(kApplicationFolderStreamingAssets, raw.c_str());
        TagManager& tags = GetTagManager();
        if (tags.StringToTag(Game::SceneLoader::kSceneRootTag) == -1)
            tags.RegisterTag(kFirstUserTag, Game::SceneLoader::kSceneRootTag);
        LoadedLevelOptions options;
        options.fill = [](ScriptingObjectPtr instance, int) {
            if (auto* project = dynamic_cast<CueAudio::CueAudioProject*>(static_cast<TarnicObject*>(instance)))
                project->acfFile = tarnic_string_new(Game::SoundCueData::kAcfFile);
        };
        std::vector<::ScriptBehaviour*> loaded =
            LoadLevel({CueAudio::CueAudioProject::StaticClass(), ManagerDriver::StaticClass()}, true, options);
        ASSERT_EQ(2u, loaded.size());
        m_Driver = dynamic_cast<ManagerDriver*>(static_cast<TarnicObject*>(loaded[1]->GetInstance()));
        ASSERT_TRUE(m_Driver);
        if (AssemblesManager())
            Assemble();
    }
    virtual bool AssemblesManager() { return true; }
    void TearDown() override
    {
        gAfterUpdate = nullptr;
        GameManager::Statics& statics = GameManager::GetStatics();
        if (m_Manager && m_Manager->m_Sound)
            m_Manager->m_Sound->Finalize();
        if (m_Driver)
            m_Driver->m_Manager = nullptr;
        statics.instance = nullptr;
        statics.saveData = nullptr;
        statics.ApplicationPaused = nullptr;
        statics.ApplicationResumed = nullptr;
        m_Manager = nullptr;
        m_Driver = nullptr;
        // Ended coroutines' records go with their managed handles' finalizers.
        tarnic_gc_collect();
        tarnic_gc_wait_for_pending_finalizers();
        VorlaEngine::Time::set_timeScale(1.0f);
        m_Shell.Stop([this] { Step(); });
        DestroyLevelManagers();
        LoadedLevelTest::TearDown();
        SetApplicationFolder(kApplicationFolderStreamingAssets, m_SavedStreamingAssets.c_str());
        std::error_code ignored;
        std::filesystem::remove(tarnic_string_to_utf8(TarnicNew<Game::SaveData>()->GetFilePath().Get()), ignored);
    }

    // The manager as Initialize makes it, with no state prefabs (the state table's names
    // empty) and the status bar on the driver's object.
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
        Ref<Array<Ref<System::String>>> names = Array<Ref<System::String>>::New(2);
        m_Manager->m_States = TarnicNew<Game::StateMachine>(m_Driver->get_transform(), names);
        m_Manager->m_Time = TarnicNew<Game::TimeController>();
        m_Manager->m_Scenes = TarnicNew<Game::SceneLoader>(GameManager::kLoadingScene);
        m_Manager->m_StatusBar = m_Driver->get_gameObject()->AddComponent<Game::StatusBar>();
        m_Manager->m_StatusBar->Init();
        m_Manager->m_Sound = TarnicNew<Game::SoundService>();
        m_Manager->m_Sound->Init(8, 8, 3);
        m_Manager->m_Ready = true;
        m_Driver->m_Manager = m_Manager;
    }

    // One shell frame: the scripted input of the frame, the touch update, the player loop.
    void Step(double seconds = 0.1)
    {
        ++m_Frame;
        ShellDeliverScriptedInput(m_Frame);
        ShellUpdateTouches();
        Frame(seconds);
    }

    // The touch flags after each of `frames` frames of the scripted input.
    std::vector<int32_t> FlagsOver(const std::string& script, int frames)
    {
        ShellLoadInputText(script);
        std::vector<int32_t> flags;
        gAfterUpdate = [&] { flags.push_back(GameManager::GetTouchFlags()); };
        for (int i = 0; i < frames; ++i)
            Step();
        gAfterUpdate = nullptr;
        return flags;
    }

    ShellInputHarness m_Shell;
    TempFolder m_Sound;
    std::string m_SavedStreamingAssets;
    Ref<ManagerDriver> m_Driver;
    Ref<GameManager> m_Manager;
    long m_Frame = 0;
    // The boot behaviours' count the level loads with (-1: left as it is).
    int32_t m_CountBeforeLoad = -1;

    void BeforeLoad() override
    {
        if (m_CountBeforeLoad >= 0)
            Game::GameMain::GetStatics().InstanceCount = m_CountBeforeLoad;
    }
};

TEST_F(RootManager, TouchFlagsFollowTheFingersFrameByFrame)
{
    // Frames count from 1 after the level's load; input lines name the frame they arrive in.
    // A finger that ends is still counted in the frame of its end.
    struct Case
    {
        const char* name;
        std::string script;
        std::vector<int32_t> flags;
    } const cases[] = {
        {"held three frames, then lifted",
         "1 touch 1 began 100 100\n2 touch 1 moved 101 100\n3 touch 1 ended 102 100\n",
         {3, 1, 1, 4, 0, 0}},
        {"a second finger sets 16 until a frame with exactly one",
         "1 touch 1 began 100 100\n2 touch 2 began 200 200\n3 touch 2 ended 200 200\n3 touch 1 ended 100 100\n"
         "6 touch 3 began 50 50\n",
         {3, 17, 17, 20, 16, 3}},
        {"touching right after a lift keeps 4 while held",
         "1 touch 1 began 100 100\n2 touch 1 ended 100 100\n4 touch 2 began 100 100\n5 touch 2 moved 100 101\n",
         {3, 1, 4, 7, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Manager->m_TouchFlags = 0;
        m_Frame = 0;
        EXPECT_EQ(c.flags, FlagsOver(c.script, static_cast<int>(c.flags.size())));
        ShellInputCancelAllTouches();
        ShellForgetScriptedInput();
        Step();
        Step();
    }
}

TEST_F(RootManager, TouchPositionsAreVirtualScreenUnitsFromTheCentre)
{
    // The phone screen is 750 x 1334 pixels (points x 2, y up): narrower than 9:16.
    ASSERT_EQ(750.0f, Game::DeviceInfo::GetScreenSize().x);
    VorlaEngine::Vector3 position(1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(GameManager::TryGetTouchPosition(position));
    EXPECT_EQ(0.0f, position.x);
    EXPECT_EQ(0.0f, position.y);
    EXPECT_EQ(0.0f, position.z);
    struct
    {
        double pointX, pointY;
        float x, y;
    } const cases[] = {{187.5, 333.5, 0.0f, 0.0f}, {375.0, 0.0, 320.0f, 569.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        ShellInputTouch(1, 0, c.pointX, c.pointY);
        Step();
        ASSERT_TRUE(GameManager::TryGetTouchPosition(position));
        EXPECT_NEAR(c.x, position.x, 1e-3f);
        EXPECT_NEAR(c.y, position.y, 0.05f);
        EXPECT_EQ(0.0f, position.z);
        ShellInputTouch(1, 3, c.pointX, c.pointY);
        Step();
        Step();
    }
    // Lifted: the kept position is not handed out.
    EXPECT_FALSE(GameManager::TryGetTouchPosition(position));
    EXPECT_EQ(0.0f, position.x);
    EXPECT_FALSE(GameManager::IsTouchWithin(320.0f, 569.2f, 1.0f));
    // Distance exactly the radius counts as within.
    m_Manager->m_TouchFlags = Game::kTouchDown;
    m_Manager->m_TouchPosition = VorlaEngine::Vector3(6.0f, 8.0f, 0.0f);
    EXPECT_TRUE(GameManager::IsTouchWithin(0.0f, 0.0f, 10.0f));
    EXPECT_FALSE(GameManager::IsTouchWithin(0.0f, 0.0f, 9.99f));
    EXPECT_TRUE(GameManager::IsTouchInRect(VorlaEngine::Rect(6.0f, 8.0f, 1.0f, 1.0f), false));
    EXPECT_FALSE(GameManager::IsTouchInRect(VorlaEngine::Rect(0.0f, 0.0f, 6.0f, 8.0f), false));
    EXPECT_TRUE(GameManager::IsTouchInRect(VorlaEngine::Rect(7.0f, 9.0f, -2.0f, -2.0f), true));
}

TEST_F(RootManager, SetResolutionHeightCapsTallerScreensKeepingTheAspect)
{
    struct
    {
        int width, height;
        float wantWidth, wantHeight;
    } const cases[] = {{1242, 2208, 720, 1280}, {750, 1334, 719, 1280}, {640, 1136, 640, 1136}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ShellSetScreenSize(c.width, c.height);
        Game::DeviceInfo::SetScreenSize(c.width, c.height);
        ASSERT_EQ(c.height, VorlaEngine::Screen::get_height());
        GameManager::SetResolutionHeight(1280);
        EXPECT_EQ(c.wantWidth, Game::DeviceInfo::GetScreenSize().x);
        EXPECT_EQ(c.wantHeight, Game::DeviceInfo::GetScreenSize().y);
    }
    ShellSetScreenSize(750, 1334);
}

TEST_F(RootManager, FixedStepAdvancesBySixtiethsWhateverTheFrameTime)
{
    GameManager::SetBaseTimeScale(0.5f);
    GameManager::SetFixedStep(true);
    EXPECT_TRUE(GameManager::IsFixedStep());
    for (double seconds : {0.1, 0.033}) {
        Step(seconds);
        EXPECT_FLOAT_EQ(0.016667f, m_Manager->m_FrameTime);
        EXPECT_FLOAT_EQ(0.0083335f, m_Manager->m_ScaledFrameTime);
    }
    GameManager::SetFixedStep(false);
    Step(0.05);
    EXPECT_NEAR(0.05f, m_Manager->m_FrameTime, 1e-4f);
    EXPECT_NEAR(0.025f, m_Manager->m_ScaledFrameTime, 1e-4f);
}

TEST_F(RootManager, FacadeForwardsToTheServices)
{
    // No state is current: neither busy nor idle.
    EXPECT_FALSE(GameManager::HasState());
    EXPECT_FALSE(GameManager::IsStateIdle());
    EXPECT_FALSE(GameManager::GetStateResult());

    // The facade takes (slot, cue, channel) and the service (slot, channel, cue): cue 5 of
    // sheet 0 on voice channel 1 plays; swapped, channel 5 would not exist.
    // The debug helper's load goes through the facade too.
    ASSERT_TRUE(Game::DebugGuiHelper::LoadFirstCueSheet());
    EXPECT_TRUE(GameManager::IsCueSheetLoaded(0));
    EXPECT_TRUE(GameManager::PlayVoice(0, 5, 1));
    EXPECT_NE(0u, m_Manager->m_Sound->m_VoiceChannels[1]);
    EXPECT_TRUE(GameManager::IsVoicePlaying(1));
    EXPECT_FALSE(GameManager::PlayVoice(0, 1, 5));
    EXPECT_EQ("System.IndexOutOfRangeException", ExceptionOf([] { GameManager::LoadCueSheet(8); }));
    // The dialogue's services reach the same sound service and save record.
    EXPECT_TRUE(Game::FrameworkServices::IsVoicePlaying(1));
    EXPECT_EQ(GameManager::GetSaveData().Get(), Game::FrameworkServices::GetSaveData().Get());

    // A pause without sound leaves the sound alone; the resume after it resumes the sound.
    Game::SoundService& sound = *m_Manager->m_Sound.Get();
    m_Manager->OnApplicationPause();
    ASSERT_TRUE(sound.m_Paused);
    GameManager::Pause(false);
    EXPECT_TRUE(GameManager::IsPaused());
    EXPECT_TRUE(Game::FrameworkServices::IsPaused());
    GameManager::Resume();
    EXPECT_FALSE(GameManager::IsPaused());
    EXPECT_FALSE(sound.m_Paused);
    GameManager::Pause(true);
    EXPECT_TRUE(sound.m_Paused);
    GameManager::Resume();
    EXPECT_FALSE(sound.m_Paused);

    // Sound settings from the save record, switched-off groups at 0.
    Ref<Game::SaveData> save = GameManager::GetSaveData();
    save->settingsChanged = false;
    save->musicOn = false;
    save->voiceOn = true;
    save->voiceVolume = 0.25f;
    GameManager::ApplySoundSettings();
    EXPECT_TRUE(save->settingsChanged);
    EXPECT_EQ(0.0f, sound.m_BgmVolume);
    EXPECT_EQ(0.25f, sound.m_VoiceVolume);
}

TEST_F(RootManager, SlowRecoveryAndTheUiSortingLayer)
{
    // A recovery under way keeps its progress when its time changes: half-way through a 1 s
    // recovery from 0.2, a 2 s recovery leaves 1 s to go at the same scale.
    GameManager::SetSlowMotion(nullptr, 0.2f, 0.0f, 1.0f);
    Game::TimeController& time = *m_Manager->m_Time.Get();
    time.Update(0.0f);
    time.Update(0.5f);
    const float halfWay = time.GetSlowScale();
    EXPECT_NEAR(0.2f + 0.8f * 0.25f, halfWay, 1e-5f);
    GameManager::SetSlowRecovery(2.0f);
    EXPECT_FLOAT_EQ(2.0f, time.m_RecoveryTime);
    EXPECT_NEAR(1.0f, time.m_Remaining, 1e-5f);
    time.Update(0.0f);
    EXPECT_NEAR(halfWay, time.GetSlowScale(), 1e-5f);
    time.Update(0.5f);
    EXPECT_NEAR(0.2f + 0.8f * 0.5625f, time.GetSlowScale(), 1e-5f);
    // No recovery time ends the slow motion at once.
    GameManager::SetSlowRecovery(0.0f);
    EXPECT_EQ(0, time.m_Flags & Game::TimeController::kSlowMotion);

    // Every renderer under the UI root, an inactive one included, is given the layer. This
    // level's tag manager knows no sorting layer but "Default": each renderer refuses the id
    // with the engine's error, which shows that each was given it.
    Ref<VorlaEngine::GameObject> child = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Sprite"));
    child->AddComponent<VorlaEngine::SpriteRenderer>();
    child->get_transform()->SetParent(m_Manager->m_StatusBar->get_transform(), false);
    child->SetActive(false);
    Ref<Array<Ref<VorlaEngine::Renderer>>> renderers =
        m_Manager->m_StatusBar->GetComponentsInChildren<VorlaEngine::Renderer>(true);
    ASSERT_GE(renderers->get_Length(), 1);
    LogCapture log;
    GameManager::SetUiSortingLayer(1792061193);
    int32_t refused = 0;
    for (const std::string& message : log.messages)
        refused += message.find("Invalid layer id") != std::string::npos;
    EXPECT_EQ(renderers->get_Length(), refused);
}

TEST_F(RootManager, ApplicationPausesFromTheShell)
{
    Game::SoundService& sound = *m_Manager->m_Sound.Get();
    const std::string path = tarnic_string_to_utf8(GameManager::GetSaveData()->GetFilePath().Get());
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    GameManager::add_ApplicationPaused(
        TarnicNewStaticDelegate<GameManager::PauseHandler, &CountPause>(GameManager::StaticClass()));
    gPauses = 0;
    // Unchanged settings: the pause pauses the sound and writes nothing.
    ShellSendApplicationPause(true);
    EXPECT_TRUE(sound.m_Paused);
    EXPECT_FALSE(std::filesystem::exists(path));
    ShellSendApplicationPause(true);
    EXPECT_TRUE(sound.m_Paused);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(2, gPauses);
    // Changed settings: the second pause writes the record before it returns.
    GameManager::GetSaveData()->settingsChanged = true;
    ShellSendApplicationPause(true);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(3, gPauses);
    const int32_t refreshes = m_Manager->m_StatusBar->m_Refreshes;
    ShellSendApplicationPause(false);
    EXPECT_FALSE(sound.m_Paused);
    EXPECT_EQ(refreshes + 1, m_Manager->m_StatusBar->m_Refreshes);

    // A manager whose Initialize has not run ignores the pause.
    Ref<GameManager> fresh = TarnicNew<GameManager>();
    fresh->OnApplicationPause();
    fresh->OnApplicationResume();
    EXPECT_EQ(3, gPauses);

    // A handler of another delegate type is refused.
    Ref<Game::TimeController::Callback> other =
        TarnicNewStaticDelegate<Game::TimeController::Callback, &CountPause>(GameManager::StaticClass());
    EXPECT_EQ("System.InvalidCastException", ExceptionOf([&] { GameManager::add_ApplicationPaused(other); }));
    EXPECT_EQ("System.InvalidCastException", ExceptionOf([&] { GameManager::add_ApplicationResumed(other); }));
    EXPECT_EQ("System.InvalidCastException", ExceptionOf([&] { GameManager::remove_ApplicationPaused(other); }));
    GameManager::GetStatics().ApplicationPaused = nullptr;
}

TEST_F(RootManager, SaveDataLoadsReplaceTheRecord)
{
    Ref<Game::SaveData> first = GameManager::GetSaveData();
    first->gameOverCount = 3;
    GameManager::Save();
    // Synchronous: the read record replaces the current one at once, with its file path.
    Ref<Game::SaveData> second = TarnicNew<Game::SaveData>();
    second->GetFilePath();
    GameManager::SetSaveData(second);
    GameManager::LoadSaveData();
    EXPECT_NE(second.Get(), GameManager::GetSaveData().Get());
    EXPECT_EQ(3, GameManager::GetSaveData()->gameOverCount);
    EXPECT_TRUE(GameManager::GetSaveData()->filePath);

    // In the background: the record read on the pool thread swaps in at the next frame.
    Ref<Game::SaveData> third = TarnicNew<Game::SaveData>();
    third->GetFilePath();
    GameManager::SetSaveData(third);
    GameManager::LoadSaveDataAsync();
    for (int i = 0; i < 500 && (GameManager::IsFileStoreBusy() || !GameManager::HasPendingSave()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(GameManager::HasPendingSave());
    EXPECT_EQ(third.Get(), GameManager::GetSaveData().Get());
    Step();
    EXPECT_FALSE(GameManager::HasPendingSave());
    EXPECT_EQ(3, GameManager::GetSaveData()->gameOverCount);

    // A failed read and a read of something that is no save record keep the current one.
    Ref<Game::SaveData> current = GameManager::GetSaveData();
    Game::FileStore::Request request{};
    request.item = TarnicNew<Game::SaveData>();
    GameManager::OnSaveDataLoaded(Game::FileStore::kReadFailed, request);
    EXPECT_EQ(current.Get(), GameManager::GetSaveData().Get());
    request.item = nullptr;
    GameManager::OnSaveDataLoaded(Game::FileStore::kRead, request);
    request.async = true;
    GameManager::OnSaveDataLoaded(Game::FileStore::kRead, request);
    Step();
    EXPECT_EQ(current.Get(), GameManager::GetSaveData().Get());
}

TEST_F(RootManager, TerminateSavesLeavesAndShutsTheInGameSystem)
{
    const std::string path = tarnic_string_to_utf8(GameManager::GetSaveData()->GetFilePath().Get());
    Game::InGame::InGameSystem::Initialize();
    ASSERT_TRUE(Game::InGame::InGameSystem::IsInitialized());
    EXPECT_NE(nullptr, Game::InGame::Item::GetCollector()) << "pick-ups go to the craft";
    m_Manager->Terminate();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(Game::InGame::InGameSystem::IsInitialized());
    EXPECT_EQ(nullptr, Game::InGame::Item::GetCollector());
}

// The in-game services' boot on a save: a fresh one gets quality 1 and its first-boot flag
// once; a later quality choice stays through another boot; shut-down lets go of every
// service but the settings asset.
TEST_F(RootManager, TheInGameBootSetsTheQualityOnceAndShutDownKeepsOnlyTheSettings)
{
    using Game::InGame::InGameSystem;
    Ref<Game::SaveData> save = GameManager::GetSaveData();
    save->flags[0] = false;
    save->qualityLevel = 0;
    InGameSystem::Initialize();
    EXPECT_EQ(1, save->qualityLevel);
    EXPECT_TRUE(save->flags[0]);
    InGameSystem::Statics& s = InGameSystem::GetStatics();
    Ref<Game::InGame::InGameControl> control = s.control;
    save->qualityLevel = 3;
    InGameSystem::Initialize();
    EXPECT_EQ(3, save->qualityLevel) << "a second boot changes nothing";
    EXPECT_EQ(control.Get(), s.control.Get());
    InGameSystem::Shutdown();
    InGameSystem::Initialize();
    EXPECT_EQ(3, save->qualityLevel) << "the choice outlives a boot once the flag is set";
    ASSERT_TRUE(s.settings);
    Ref<Game::InGame::InGameSettings> settings = s.settings;
    InGameSystem::Shutdown();
    EXPECT_FALSE(s.initialized);
    EXPECT_FALSE(s.control);
    EXPECT_FALSE(s.collisionSystem);
    EXPECT_FALSE(s.playerManager);
    EXPECT_FALSE(s.enemyPool);
    EXPECT_FALSE(s.projectilePool);
    EXPECT_FALSE(s.itemPool);
    EXPECT_FALSE(s.effectPool);
    EXPECT_FALSE(s.displayPool);
    EXPECT_EQ(settings.Get(), s.settings.Get()) << "the settings asset is never let go";
}

// A stage's voices play only in play (controller state 2); with the dialogue setting on, a
// voice block holds them too. In play they reach the sound service as sheet 0's cue on the
// channel asked for.
TEST_F(RootManager, StageVoicesPlayOnlyInPlayAndNotWhileBlocked)
{
    using Game::InGame::InGameControl;
    using Game::InGame::InGameSystem;
    ASSERT_TRUE(Game::DebugGuiHelper::LoadFirstCueSheet());
    InGameSystem::Initialize();
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    Ref<Game::SaveData> save = GameManager::GetSaveData();
    save->gameOption = 0;
    for (int32_t state = 0; state <= 14; ++state) {
        control->state = state;
        EXPECT_EQ(state == InGameControl::kPlaying, InGameSystem::PlayVoice(5, 1)) << state;
    }
    EXPECT_NE(0u, m_Manager->m_Sound->m_VoiceChannels[1]) << "cue 5 of sheet 0 on channel 1";
    EXPECT_FALSE(InGameSystem::PlayVoice(1, 5)) << "no channel 5: (cue, channel) reach the service in that order";
    control->state = InGameControl::kPlaying;
    control->voiceBlocked = true;
    EXPECT_TRUE(InGameSystem::PlayVoice(5, 1)) << "the block holds only with the dialogue setting on";
    save->gameOption = 1;
    EXPECT_FALSE(InGameSystem::PlayVoice(5, 1));
    control->voiceBlocked = false;
    EXPECT_TRUE(InGameSystem::PlayVoice(5, 1));
    InGameSystem::Shutdown();
}

TEST_F(RootManager, TheStatusBarKeepsTheDeviceStatusAndFollowsTheClock)
{
    Game::StatusBar& bar = *m_Manager->m_StatusBar.Get();
    EXPECT_EQ(VorlaEngine::Application::get_internetReachability() != 0, bar.IsNetworkReachable());
    EXPECT_EQ(NativeGetBatteryLevel(), bar.GetBatteryLevel());
    // Frames before the minute's end read nothing; the manager's tick counts it down.
    int32_t refreshes = bar.m_Refreshes;
    bar.m_SecondsToNextMinute = 1;
    Step();
    EXPECT_LT(bar.m_SecondsToNextMinute, 1.0f);
    EXPECT_EQ(refreshes, bar.m_Refreshes);
    // Scene loads and pauses refresh it too.
    refreshes = bar.m_Refreshes;
    GameManager::Pause(false);
    GameManager::Resume();
    EXPECT_EQ(refreshes + 2, bar.m_Refreshes);
    // Every renderer under it takes the sorting layer; the parent keeps its local place.
    Ref<VorlaEngine::GameObject> child = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Battery"));
    child->get_transform()->SetParent(bar.get_transform(), false);
    Ref<VorlaEngine::SpriteRenderer> renderer = child->AddComponent<VorlaEngine::SpriteRenderer>();
    bar.Init(); // the renderers are collected there
    GameManager::SetStatusBarLayer(0);
    EXPECT_EQ(0, renderer->get_sortingLayerID());
    Ref<VorlaEngine::GameObject> parent = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Canvas"));
    GameManager::SetStatusBarParent(parent->get_transform());
    EXPECT_EQ(parent->get_transform().Get(), bar.get_transform()->get_parent().Get());
    bar.get_transform()->SetParent(nullptr, false);
    VorlaEngine::Object::DestroyImmediate(child);
    VorlaEngine::Object::DestroyImmediate(parent);
}

TEST_F(RootManager, APreparedWindowStaysHiddenAndClosedUntilShown)
{
    GameTests::WindowObjects made = GameTests::MakeWindowObjects();
    Ref<Game::UI::UIWindow> window = made.window;
    window->Prepare(nullptr);
    EXPECT_FALSE(made.root->get_activeSelf());
    window->Update(0.1f);
    EXPECT_FALSE(window->IsOpen());
    window->ShowMessage(1, true);
    EXPECT_TRUE(made.root->get_activeSelf());
    EXPECT_TRUE(window->IsOpen());
    window->Close(true);
    EXPECT_FALSE(made.root->get_activeSelf());
    EXPECT_FALSE(window->IsOpen());
    VorlaEngine::Object::DestroyImmediate(made.root);
}

TEST_F(RootManager, ASecondBootObjectDestroysItselfInAwake)
{
    // The first boot behaviour is running; the second's Awake removes its object at once.
    m_CountBeforeLoad = 1;
    std::vector<::ScriptBehaviour*> loaded = LoadLevel({Game::GameMain::StaticClass()}, true);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(1, Game::GameMain::GetStatics().InstanceCount);
    EXPECT_EQ(m_Manager.Get(), GameManager::GetStatics().instance.Get());
    Step();
    EXPECT_EQ(m_Manager.Get(), GameManager::GetStatics().instance.Get());
    Game::GameMain::GetStatics().InstanceCount = 0;
}

double gSplashNow = 0.0;
double SplashClock()
{
    return gSplashNow;
}

// The first scene's root on the driver's object, tagged as the scene root; the boot window
// is a resource of an in-memory resource manager, state 0 the test fader. The splash runs
// on its own clock, which the tests hold still.
class BootRoot : public RootManager
{
protected:
    void SetUp() override
    {
        RootManager::SetUp();
        if (HasFatalFailure())
            return;
        Ref<VorlaEngine::GameObject> object = m_Driver->get_gameObject();
        m_Fader = object->AddComponent<TestFader>();
        m_Manager->m_States->m_States[0] = m_Fader.Get();
        Ref<VorlaEngine::GameObject> window = GameTests::MakeWindowObjects().root;
        window->SetActive(false);
        m_WindowPrefab = window;
        m_SavedResources = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        m_Resources = static_cast<ResourceManager*>(
            CreateObjectByClassID(ResourceManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Resources->AddResource("ui/bootwindow", window->GetInstanceID());
        SetManagerInContext(ManagerContext::kResourceManager, m_Resources);
        m_SavedSettings = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
        m_Settings = static_cast<PlayerSettings*>(
            CreateObjectByClassID(PlayerSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kPlayerSettings, m_Settings);
        SetSplashClock(&SplashClock);
        gSplashNow = 100.0;
        StartSplashScreen();
        object->set_tag(tarnic_string_new(Game::SceneLoader::kSceneRootTag));
        m_Root = object->AddComponent<Game::BootState>();
        // Saved data to boot with: selection 2 (voice cue 92).
        GameManager::GetSaveData()->selection = 2;
        GameManager::Save();
        GameManager::GetSaveData()->selection = 0;
    }
    void TearDown() override
    {
        m_Root = nullptr;
        m_Fader = nullptr;
        if (m_WindowPrefab)
            VorlaEngine::Object::DestroyImmediate(m_WindowPrefab);
        m_WindowPrefab = nullptr;
        SetSplashClock(nullptr);
        SetManagerInContext(ManagerContext::kPlayerSettings, m_SavedSettings);
        if (m_Settings)
            DestroySingleObject(m_Settings);
        SetManagerInContext(ManagerContext::kResourceManager, m_SavedResources);
        if (m_Resources)
            DestroySingleObject(m_Resources);
        Game::InGame::InGameSystem::Shutdown();
        RootManager::TearDown();
    }

    float RealTime() { return VorlaEngine::Time::get_realtimeSinceStartup(); }

    Ref<Game::BootState> m_Root;
    Ref<TestFader> m_Fader;
    Ref<VorlaEngine::GameObject> m_WindowPrefab;
    ResourceManager* m_Resources = nullptr;
    ::Object* m_SavedResources = nullptr;
    PlayerSettings* m_Settings = nullptr;
    ::Object* m_SavedSettings = nullptr;
};

TEST_F(BootRoot, WithoutASplashTheWindowOpensInTheFirstStepAndTheBootRunsToScene1)
{
    m_Settings->m_ShowVorlaSplashScreen = false;
    // The loader finds the root in the first frame and steps its entry from the next.
    Step();
    ASSERT_EQ(Game::SceneLoader::kEntering, m_Manager->m_Scenes->GetState());
    EXPECT_FALSE(m_Root->m_Window);
    Step();
    ASSERT_TRUE(m_Root->m_Window);
    // Prepared with the root as its listener, hidden: the boot shows no message.
    EXPECT_FALSE(m_Root->m_Window->IsOpen());
    EXPECT_FALSE(m_Root->m_Window->get_gameObject()->get_activeSelf());
    EXPECT_EQ(static_cast<Game::UI::IWindowListener*>(m_Root.Get()), m_Root->m_Window->m_Listener.Get());
    EXPECT_EQ(m_Root->get_transform().Get(), m_Root->m_Window->get_transform()->get_parent().Get());
    // The save data read from the file, its sound settings applied.
    EXPECT_EQ(2, GameManager::GetSaveData()->selection);
    EXPECT_TRUE(GameManager::GetSaveData()->settingsChanged);
    EXPECT_EQ(0, m_Fader->m_Fades);
    Step();
    // Revealed over 0.5 s; step 0 waits for the fader.
    EXPECT_EQ(2, m_Fader->m_Last);
    EXPECT_EQ(1, m_Fader->m_Fades);
    int frames = 0;
    while (m_Root->m_Step == 0 && frames < 50) {
        Step();
        ++frames;
    }
    // 0.5 s of 0.1 s frames: the reveal ends in its fifth tick, the step runs in the sixth.
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 7);
    EXPECT_TRUE(GameManager::IsCueSheetLoaded(0));
    EXPECT_TRUE(GameManager::IsCueSheetLoaded(1));
    EXPECT_TRUE(GameManager::IsVoicePlaying(0));
    EXPECT_EQ(2, m_Root->m_Step);
    Step();
    EXPECT_TRUE(Game::InGame::InGameSystem::IsInitialized());
    EXPECT_EQ(3, m_Root->m_Step);
    // 1.5 s of game time, then the black cover; step 4 waits for it, then loads scene 1.
    frames = 0;
    while (m_Root->m_Step == 3 && frames < 50) {
        Step();
        ++frames;
    }
    EXPECT_GE(frames, 14);
    EXPECT_LE(frames, 16);
    EXPECT_EQ(1, m_Fader->m_Last);
    frames = 0;
    {
        LogCapture log; // no build settings here: the loading scene cannot load
        while (m_Root->m_Step == 4 && frames < 50) {
            Step();
            ++frames;
        }
    }
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 7);
    EXPECT_EQ(5, m_Root->m_Step);
    // Left: the window closed; the height capped to 1280 on the 750 x 1334 screen.
    EXPECT_FALSE(m_Root->m_Window->IsOpen());
    EXPECT_EQ(719.0f, Game::DeviceInfo::GetScreenSize().x);
    EXPECT_EQ(1280.0f, Game::DeviceInfo::GetScreenSize().y);
}

TEST_F(BootRoot, TheSplashIsWaitedForAtMostFiveSeconds)
{
    m_Settings->m_ShowVorlaSplashScreen = true;
    // The splash clock stands still: the splash would show for ever.
    Step();
    const float start = RealTime();
    int frames = 0;
    while (!m_Root->m_Window && frames < 100) {
        EXPECT_TRUE(VorlaEngine::Application::get_isShowingSplashScreen());
        Step();
        ++frames;
    }
    ASSERT_TRUE(m_Root->m_Window);
    EXPECT_GT(RealTime() - start, 5.0f);
    EXPECT_LT(RealTime() - start, 5.25f);
    // A splash that ends: the window opens in the frame after.
    m_Manager->m_Scenes = TarnicNew<Game::SceneLoader>(GameManager::kLoadingScene);
    m_Root->m_Window = nullptr;
    StartSplashScreen();
    Step();
    EXPECT_FALSE(m_Root->m_Window);
    gSplashNow += 4.5;
    Step();
    EXPECT_TRUE(m_Root->m_Window);
}

TEST_F(BootRoot, ATimeScaleBelowOneStretchesTheCoverWait)
{
    m_Settings->m_ShowVorlaSplashScreen = false;
    m_Root->m_Step = 2;
    m_Manager->m_Scenes->m_State = Game::SceneLoader::kRunning;
    m_Manager->m_Scenes->m_CurrentRoot = m_Root.Get();
    GameManager::SetBaseTimeScale(0.5f);
    Step();
    ASSERT_EQ(3, m_Root->m_Step);
    int frames = 0;
    while (m_Root->m_Step == 3 && frames < 100) {
        Step();
        ++frames;
    }
    // 1.5 s at half speed: 3 s of 0.1 s frames.
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 31);
}

TEST_F(BootRoot, TheSampleRootRevealsTheScreenFromBlackWhenEntered)
{
    // The boot's black cover is up; the sample level's root takes over from the boot root.
    m_Root->set_enabled(false);
    m_Driver->get_gameObject()->set_tag(tarnic_string_new("Untagged"));
    Ref<VorlaEngine::GameObject> level = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Sample"));
    level->set_tag(tarnic_string_new(Game::SceneLoader::kSceneRootTag));
    level->AddComponent<Game::Sample::SampleRoot>();
    GameManager::ChangeState(0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(1, m_Fader->m_Last);
    Step();
    Step();
    EXPECT_EQ(Game::SceneLoader::kRunning, m_Manager->m_Scenes->GetState());
    EXPECT_EQ(2, m_Fader->m_Last);
    EXPECT_FLOAT_EQ(Game::Sample::SampleRoot::kRevealSeconds, m_Fader->m_Remaining);
    VorlaEngine::Object::DestroyImmediate(level);
}

// The boot behaviour's own start: the resource manager lists both states (test faders) and
// the status bar; the boot object shows a splash picture on a child.
class BootBehaviour : public RootManager
{
protected:
    bool AssemblesManager() override { return false; }
    void SetUp() override
    {
        RootManager::SetUp();
        if (HasFatalFailure())
            return;
        m_SavedResources = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        m_Resources = static_cast<ResourceManager*>(
            CreateObjectByClassID(ResourceManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        Prefab("screenfader", "states/screenfader").AddComponent<TestFader>();
        Prefab("propertyfader", "states/propertyfader").AddComponent<TestFader>();
        Prefab("statusbar", "ui/statusbar").AddComponent<Game::StatusBar>();
        m_RootPrefab = &Prefab("root", nullptr);
        SetManagerInContext(ManagerContext::kResourceManager, m_Resources);
    }
    void TearDown() override
    {
        for (Ref<VorlaEngine::GameObject>& object : m_Made)
            VorlaEngine::Object::DestroyImmediate(object);
        m_Made.clear();
        m_RootPrefab = nullptr;
        SetManagerInContext(ManagerContext::kResourceManager, m_SavedResources);
        DestroySingleObject(m_Resources);
        RootManager::TearDown();
    }
    // An inactive object, listed under path when one is given.
    VorlaEngine::GameObject& Prefab(const char* name, const char* path)
    {
        Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new(name));
        object->SetActive(false);
        if (path != nullptr)
            m_Resources->AddResource(path, object->GetInstanceID());
        m_Made.push_back(object);
        return *object.Get();
    }

    ResourceManager* m_Resources = nullptr;
    ::Object* m_SavedResources = nullptr;
    Ref<VorlaEngine::GameObject> m_RootPrefab;
    std::vector<Ref<VorlaEngine::GameObject>, TarnicScannedAllocator<Ref<VorlaEngine::GameObject>>> m_Made;
};

TEST_F(BootBehaviour, StartCreatesTheRootManagerAndTheSplashShowsOneFrame)
{
    Ref<VorlaEngine::GameObject> boot = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Boot"));
    Ref<VorlaEngine::GameObject> splash = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Splash"));
    splash->get_transform()->SetParent(boot->get_transform(), false);
    splash->AddComponent<VorlaEngine::SpriteRenderer>();
    Game::GameMain::GetStatics().InstanceCount = 0;
    Ref<Game::GameMain> main = boot->AddComponent<Game::GameMain>();
    EXPECT_EQ(1, Game::GameMain::GetStatics().InstanceCount);
    EXPECT_EQ(60, VorlaEngine::Application::get_targetFrameRate());
    main->m_RootPrefab = m_RootPrefab;
    {
        LogCapture log;
        Step();
        int started = 0;
        for (const std::string& message : log.messages)
            started += message.find(GameManager::kStartedMessage) != std::string::npos ? 1 : 0;
        EXPECT_EQ(1, started);
    }
    ASSERT_TRUE(main->m_Manager);
    GameManager& manager = *main->m_Manager.Get();
    EXPECT_EQ(&manager, GameManager::GetStatics().instance.Get());
    EXPECT_TRUE(manager.m_Ready);
    EXPECT_TRUE(GameManager::GetSaveData());
    EXPECT_NE(GameManager::kLanguageUnread, GameManager::GetStatics().SystemLanguage);
    // The black background camera beneath every other one.
    Ref<VorlaEngine::Camera> camera = boot->GetComponent<VorlaEngine::Camera>();
    ASSERT_TRUE(camera);
    EXPECT_EQ(-100.0f, camera->get_depth());
    EXPECT_EQ(0, camera->get_cullingMask());
    EXPECT_EQ(2, camera->get_clearFlags());
    // The white cover is up at once, the status bar made from its prefab, the sound ready.
    ASSERT_TRUE(manager.m_States->HasState());
    TestFader* fader = dynamic_cast<TestFader*>(manager.m_States->m_Current.Get());
    ASSERT_NE(nullptr, fader);
    EXPECT_EQ(1, fader->m_Last);
    ASSERT_TRUE(manager.m_StatusBar);
    EXPECT_NE(m_Made[2]->GetInstanceID(), manager.m_StatusBar->get_gameObject()->GetInstanceID());
    EXPECT_TRUE(GameManager::LoadCueSheet(0));
    EXPECT_TRUE(splash->get_activeSelf());
    Step();
    EXPECT_FALSE(splash->get_activeSelf());

    // The last boot behaviour going shuts the sound down.
    VorlaEngine::Object::DestroyImmediate(boot);
    EXPECT_EQ(0, Game::GameMain::GetStatics().InstanceCount);
    EXPECT_FALSE(CueAudio_IsInitialized());
    if (manager.m_StatusBar)
        VorlaEngine::Object::DestroyImmediate(manager.m_StatusBar->get_gameObject());
    for (int32_t i = 0; i < manager.m_States->m_States->GetLength(); ++i) {
        if (auto* state = dynamic_cast<VorlaEngine::Component*>(manager.m_States->m_States[i].Get()))
            VorlaEngine::Object::DestroyImmediate(state->get_gameObject());
    }
}

} // namespace
} // namespace BootTests
