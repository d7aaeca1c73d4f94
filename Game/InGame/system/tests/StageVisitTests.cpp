// The hub's visit of a stage on the controller's fixture (a camera rig in a loaded level,
// the root manager at the fixed step): its set-up run frame by frame as the scene loader
// runs a root's Enter, the stage begun 30 frames after the set-up frames, the play counter,
// the settings it holds while loaded and the slots OnDestroy clears; a damaged save's stage;
// with a build list naming a stage scene file, the scene joining the loaded ones and the
// start report.
#include <gtest/gtest.h>

#include <string>

#include "Game/InGame/control/tests/ControlFixture.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/StageArea.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/stage/tests/PathFixture.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/ResultReporter.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/settings/BuildSettings.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"
#include "Scripting/VorlaEngine/rendering/Light.h"

namespace ControlTests {

std::function<void()> gTouch;
int32_t gSeed = 0;
int32_t FixedSeed()
{
    return gSeed;
}

// The stage scene file's stand-in: one behaviour on its root object.
class StageSceneMarker final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(StageSceneMarker, VorlaEngine::ScriptBehaviour)
    StageSceneMarker() {}
};

} // namespace ControlTests

TARNIC_DEFINE_CLASS(ControlTests::StageSceneMarker, "GameTests", "StageSceneMarker", [](TarnicClassBuilder&) {})
TARNIC_DEFINE_CLASS(ControlTests::ControlDriver, "GameTests", "ControlDriver", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ControlTests::ControlDriver, Update);
    TARNIC_METHOD(b, ControlTests::ControlDriver, LateUpdate);
})

namespace {

using Game::Easing;
using Game::GameConfig;
using Game::GameManager;
using Game::InGame::EnemyPool;
using Game::InGame::InGameSystem;
using VorlaEngine::GameObject;

constexpr int32_t kSeed = 4321;

class StageVisit : public ControlTests::Control
{
protected:
    void SetUp() override
    {
        ControlTests::Control::SetUp();
        ControlTests::gSeed = kSeed;
        GameManager::GetStatics().StartMillisecond = 0;
        InGameSystem::GetStatics().enemyPool = TarnicNew<EnemyPool>();
        // The settings asset's defaults (slot 2, which the boot fills and nothing clears).
        InGameSystem::GetStatics().settings = TarnicCast<Game::InGame::InGameSettings>(
            VorlaEngine::ManagedAsset::CreateInstanceFromType(
                static_cast<System::Type*>(ManagedClassGetSystemType(Game::InGame::InGameSettings::StaticClass())))
                .Get());
        BuildScenery();
        m_Object = TarnicNew<GameObject>(tarnic_string_new("InGame Root"));
        m_System = m_Object->AddComponent<InGameSystem>();
        ASSERT_TRUE(m_System);
    }
    // The root's object destroyed as a scene unload destroys it: the engine calls OnDestroy.
    void DestroyRoot()
    {
        if (m_Object)
            VorlaEngine::Object::DestroyImmediate(m_Object);
        m_Object = nullptr;
        m_System = nullptr;
        m_Setup = nullptr;
    }
    void TearDown() override
    {
        DestroyRoot();
        if (Ref<Game::InGame::InGameSettings> settings = InGameSystem::GetStatics().settings)
            VorlaEngine::Object::DestroyImmediate(settings, true);
        Easing::GetStatics().overshoot = InGameSystem::kDefaultOvershoot;
        ControlTests::Control::TearDown();
    }
    // The stage scene's scenery the environment's set-up finds by its tag: a sun and a
    // camera path, no areas.
    void BuildScenery()
    {
        using Game::InGame::MovePath;
        using Game::InGame::StageScenery;
        TagManager& tags = GetTagManager();
        if (tags.StringToTag(StageScenery::kTag) == -1)
            tags.RegisterTag(kFirstUserTag + 60, StageScenery::kTag);
        Ref<GameObject> root = TarnicNew<GameObject>(tarnic_string_new("Scenery"));
        root->set_tag(tarnic_string_new(StageScenery::kTag));
        Ref<StageScenery> scenery = root->AddComponent<StageScenery>();
        scenery->mainLight = TarnicNew<GameObject>(tarnic_string_new("Sun"))->AddComponent<VorlaEngine::Light>();
        scenery->areas = Array<Ref<Game::InGame::StageArea>>::New(0);
        Ref<MovePath> path = TarnicNew<GameObject>(tarnic_string_new("Camera Path"))->AddComponent<MovePath>();
        StageTests::FillPath(*path, StageTests::MakeTables({}));
        scenery->cameraPath = path;
        scenery->airPaths = Array<Ref<MovePath>>::New(0);
        scenery->groundPaths = Array<Ref<MovePath>>::New(0);
    }
    // One frame of the set-up as the scene loader gives it: a step of the root's Enter,
    // then the player loop's frame. False once the set-up has ended.
    bool Step()
    {
        const bool more = m_Setup->MoveNext();
        Frames(1);
        return more;
    }

    Ref<GameObject> m_Object;
    Ref<InGameSystem> m_System;
    Ref<System::Collections::IEnumerator> m_Setup;
};

TEST_F(StageVisit, TheStageBeginsThirtyFramesAfterTheSetUpAndOnDestroyClearsThePlaySlots)
{
    Ref<Game::SaveData> save = Save();
    save->stage = 2;
    const int32_t mode = save->playMode[0];
    ASSERT_TRUE(mode >= 0 && mode < save->playCounts->GetLength());
    const int32_t plays = save->playCounts[mode];
    LogCapture log;
    m_Setup = m_System->Enter();

    // Step 0: stage 2 loads its scene entry and the in-game settings hold while loaded.
    ASSERT_TRUE(Step());
    EXPECT_EQ(GameConfig::GetStatics().stageScenes[1], m_System->m_SceneIndex);
    EXPECT_EQ(2, m_System->m_Stage);
    EXPECT_FLOAT_EQ(InGameSystem::kInGameOvershoot, Easing::GetStatics().overshoot);
    EXPECT_TRUE(m_Manager->m_FixedStep);
    InGameSystem::Statics& slots = InGameSystem::GetStatics();
    EXPECT_TRUE(slots.score);
    EXPECT_TRUE(slots.stageEnvironment);
    EXPECT_TRUE(slots.hud);
    EXPECT_TRUE(slots.dialogue);

    // Steps 1-3 a frame each, then the stage begins on the 30th frame after them.
    for (int32_t step = 1; step <= 3; ++step) {
        ASSERT_TRUE(Step());
        EXPECT_EQ(step, m_System->m_SetupStep);
    }
    int waited = 0;
    bool more = true;
    while (more && waited < 100) {
        EXPECT_EQ(0, GameManager::GetStatics().StartMillisecond) << "begun early, frame " << waited;
        more = Step();
        ++waited;
    }
    EXPECT_FALSE(more);
    EXPECT_EQ(InGameSystem::kStartDelayFrames, waited);
    EXPECT_EQ(-1, m_System->m_SetupStep);
    EXPECT_EQ(kSeed, GameManager::GetStatics().StartMillisecond) << "BeginStage reseeds the stage";
    EXPECT_EQ(plays + 1, save->playCounts[mode]);
    // The fixture has no sound data: its sheet's read error is the only report.
    for (const std::string& problem : log.Problems())
        EXPECT_NE(std::string::npos, problem.find("cannot read")) << problem;

    // Leaving: the play slots go, the services stay, the defaults come back.
    Ref<Game::InGame::InGameSettings> settings = slots.settings;
    DestroyRoot();
    EXPECT_FALSE(slots.score);
    EXPECT_FALSE(slots.stageEnvironment);
    EXPECT_FALSE(slots.hud);
    EXPECT_FALSE(slots.dialogue);
    EXPECT_TRUE(slots.control);
    EXPECT_TRUE(slots.playerManager);
    EXPECT_TRUE(slots.enemyPool);
    EXPECT_EQ(settings.Get(), slots.settings.Get());
    EXPECT_FLOAT_EQ(InGameSystem::kDefaultOvershoot, Easing::GetStatics().overshoot);
    EXPECT_FALSE(m_Manager->m_FixedStep);
}

TEST_F(StageVisit, ADamagedSavesStageOutOfRangePlaysStageOne)
{
    for (int32_t stage : {0, 9}) {
        SCOPED_TRACE(stage);
        Save()->stage = stage;
        LogCapture log;
        m_Setup = m_System->Enter();
        ASSERT_TRUE(Step());
        EXPECT_TRUE(log.Contains("InGameSystem: stage " + std::to_string(stage) + " out of range"));
        EXPECT_EQ(1, Save()->stage);
        EXPECT_EQ(1, m_System->m_Stage);
        EXPECT_EQ(GameConfig::GetStatics().stageScenes[0], m_System->m_SceneIndex);
        DestroyRoot();
        m_Object = TarnicNew<GameObject>(tarnic_string_new("InGame Root"));
        m_System = m_Object->AddComponent<InGameSystem>();
    }
}

// The build list names ten scenes; the stage-2 entry is a file of one marker object.
class StageSceneVisit : public StageVisit
{
protected:
    static constexpr int32_t kBuildScenes = 10;
    void SetUp() override
    {
        StageVisit::SetUp();
        m_SavedBuild = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
        m_Build = static_cast<BuildSettings*>(
            CreateObjectByClassID(BuildSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        dynamic_array<EngineString> paths(kMemLabelTempAlloc);
        for (int32_t i = 0; i < kBuildScenes; ++i)
            paths.push_back(EngineString(("Assets/Scenes/Scene" + std::to_string(i) + ".scene").c_str()));
        m_Build->SetScenes(paths);
        SetManagerInContext(ManagerContext::kBuildSettings, m_Build);
        m_StageScene = GameConfig::GetStatics().stageScenes[1];
        m_DataName = "level" + std::to_string(m_StageScene);
        const std::string file = m_Folder / "stage-scene";
        ASSERT_TRUE(WriteScriptLevelFile(file, {ControlTests::StageSceneMarker::StaticClass()}, true));
        GetPersistentManager().SetPathAlias(m_DataName.c_str(), file.c_str());
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < 50 && GetPreloadManager().GetQueueSize() > 0; ++i)
            Frames(1);
        // The stage scene goes with the fixture's own: its managers, roots and file objects.
        if (Scene* stage = GetSceneManager()->FindSceneByBuildIndex(m_StageScene))
            m_Scenes.push_back(stage);
        m_Paths.push_back(m_DataName);
        StageVisit::TearDown();
        GetPersistentManager().UnloadStream(m_DataName.c_str(), true);
        GetPersistentManager().SetPathAlias(m_DataName.c_str(), "");
        SetManagerInContext(ManagerContext::kBuildSettings, m_SavedBuild);
        DestroySingleObject(m_Build);
    }
    // Whether a root of the scene carries the marker.
    static bool HoldsMarker(Scene& scene)
    {
        for (Transform* root = scene.GetFirstRoot(); root != nullptr; root = scene.GetNextRoot(*root)) {
            ::GameObject* object = root->GetGameObjectPtr();
            for (size_t i = 0; object != nullptr && i < object->GetComponentCount(); ++i)
                if (object->GetComponentAtIndex(i)->GetClassID() == 114)
                    return true;
        }
        return false;
    }

    ::Object* m_SavedBuild = nullptr;
    BuildSettings* m_Build = nullptr;
    int32_t m_StageScene = 0;
    std::string m_DataName;
};

TEST_F(StageSceneVisit, TheStageSceneJoinsTheLoadedScenesAndTheStageStartIsReportedOnceAtTheBeginning)
{
    using Game::InGame::ResultReporter;
    Save()->stage = 2;
    RuntimeSceneManager& scenes = *GetSceneManager();
    const size_t loaded = scenes.GetSceneCount();
    Scene* active = scenes.GetActiveScene();
    Ref<Array<int32_t>> reports = ResultReporter::GetStatics().eventCounts;
    ASSERT_TRUE(reports);
    std::vector<int32_t> before;
    for (int32_t i = 0; i < reports->GetLength(); ++i)
        before.push_back(reports[i]);
    m_Setup = m_System->Enter();

    // The first set-up frame asks for the stage scene; it is in by the frame's end, beside
    // the scenes already loaded, which keep the in-game root and stay active.
    ASSERT_TRUE(Step());
    Scene* stage = scenes.FindSceneByBuildIndex(m_StageScene);
    ASSERT_NE(nullptr, stage);
    EXPECT_TRUE(HoldsMarker(*stage));
    EXPECT_EQ(loaded + 1, scenes.GetSceneCount());
    EXPECT_EQ(active, scenes.GetActiveScene());
    EXPECT_TRUE(VorlaEngine::Object::op_Implicit(m_Object)) << "an additive load keeps the in-game root";
    EXPECT_TRUE(VorlaEngine::Object::op_Implicit(m_Driver));

    // The stage start is reported with the stage's beginning, not before, and once.
    bool more = true;
    for (int32_t frame = 0; more && frame < 100; ++frame) {
        EXPECT_EQ(before[0], reports[0]) << "reported early, frame " << frame;
        more = Step();
    }
    EXPECT_FALSE(more);
    EXPECT_EQ(before[0] + 1, reports[0]);
    Frames(10);
    for (int32_t i = 0; i < reports->GetLength(); ++i)
        EXPECT_EQ(before[static_cast<size_t>(i)] + (i == 0 ? 1 : 0), reports[i]) << "event " << i;
    EXPECT_EQ(stage, scenes.FindSceneByBuildIndex(m_StageScene));
}

} // namespace
