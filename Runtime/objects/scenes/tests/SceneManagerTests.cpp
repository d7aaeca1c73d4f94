// The scene list: resolving scenes through the build settings, finding scenes by name,
// unloading and the active scene, survivors of single loads, the per-scene managers.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneScriptingEntryPoints.h"
#include "Runtime/objects/scenes/tests/SceneTestSupport.h"
#include "Runtime/objects/scenes/tests/TestRenderSettings.h"
#include "Runtime/serialization/async/AsyncOperation.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"

namespace {

std::vector<std::string> gEvents;

void OnSceneUnloaded(int32_t handle)
{
    gEvents.push_back("unloaded " + std::to_string(handle));
}
void OnActiveSceneChanged(int32_t previous, int32_t next)
{
    gEvents.push_back("active " + std::to_string(previous) + " -> " + std::to_string(next));
}

class SceneManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Scenes = GetSceneManager();
        ASSERT_NE(nullptr, m_Scenes);
        ASSERT_EQ(0u, m_Scenes->GetSceneCount());
        ScriptingHooks hooks;
        hooks.sceneUnloaded = &OnSceneUnloaded;
        hooks.activeSceneChanged = &OnActiveSceneChanged;
        SetScriptingHooks(hooks);
        gEvents.clear();
        TestRenderSettings::s_Calls.clear();

        m_Build = static_cast<BuildSettings*>(
            CreateObjectByClassID(BuildSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        dynamic_array<EngineString> paths(kMemLabelTempAlloc);
        paths.push_back(EngineString("Assets/Scenes/Title.scene"));
        paths.push_back(EngineString("Assets/Scenes/Stage.scene"));
        m_Build->SetScenes(paths);
        SetManagerInContext(ManagerContext::kBuildSettings, m_Build);
    }
    void TearDown() override
    {
        for (int32_t id : m_Objects)
            DestroyObjectImmediate(Object::IDToPointer(id));
        m_Scenes->ClearSurvivorObjects();
        m_Scenes->UnloadAllScenesForSingleLoad();
        SetScriptingHooks(ScriptingHooks());
        DestroySingleObject(m_Build);
    }

    Scene* NamedScene(const char* name)
    {
        Scene* scene = m_Scenes->CreateEmptyScene();
        scene->SetName(name);
        return scene;
    }
    GameObject& Root(const char* name, GameObject* parent = nullptr)
    {
        GameObject& gameObject = CreateTestGameObject(name, parent);
        if (parent == nullptr)
            m_Objects.push_back(gameObject.GetInstanceID());
        return gameObject;
    }
    std::string Handle(const Scene* scene) const { return std::to_string(scene->GetHandle()); }

    RuntimeSceneManager* m_Scenes = nullptr;
    BuildSettings* m_Build = nullptr;
    std::vector<int32_t> m_Objects;
};

} // namespace

TEST_F(SceneManagerTest, ScenesResolveThroughTheBuildSettingsAndUnknownOnesStartNothing)
{
    const std::string unknown = "Scene 'Nowhere' (-1) couldn't be loaded because it has not been added to the build "
                                "settings or the AssetBundle has not been loaded.";
    struct Case
    {
        const char* name;
        int32_t buildIndex;
        const char* scenePath; // null: not resolved
        const char* dataFile;
        const char* sharedAssets;
        std::string message;
    };
    const Case cases[] = {
        {"", 2, nullptr, "", "", ""}, // one past the last scene: silently unknown
        {"", -5, nullptr, "", "", ""},
        {"Nowhere", -1, nullptr, "", "", unknown},
        {"", 0, "Assets/Scenes/Title.scene", "level0", "sharedassets0.assets", ""},
        {"Stage", -1, "Assets/Scenes/Stage.scene", "level1", "sharedassets1.assets", ""},
        {"Assets/Scenes/Stage.scene", -1, "Assets/Scenes/Stage.scene", "level1", "sharedassets1.assets", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.buildIndex));
        LogCapture log(LogCapture::kConsoleSilenced);
        SceneLoadRequest request;
        EXPECT_EQ(c.scenePath != nullptr, RuntimeSceneManager::ResolveSceneToLoad(c.name, c.buildIndex, request));
        std::vector<LogCapture::Report> reports = log.Take();
        if (c.message.empty()) {
            EXPECT_TRUE(reports.empty());
        } else {
            ASSERT_EQ(1u, reports.size());
            EXPECT_EQ(0u, reports[0].message.find(c.message)) << reports[0].message;
            EXPECT_EQ(kLogTypeError, reports[0].logType);
        }
        if (c.scenePath == nullptr) {
            // The scripts' load call starts nothing either.
            EXPECT_EQ(nullptr, SceneManagerLoadSceneAsyncNameIndex(c.name, c.buildIndex, false, false));
            EXPECT_EQ(0u, m_Scenes->GetSceneCount());
            EXPECT_EQ(0u, GetPreloadManager().GetQueueSize());
            continue;
        }
        EXPECT_STREQ(c.scenePath, request.scenePath.c_str());
        EXPECT_STREQ(c.dataFile, request.dataFile.c_str());
        EXPECT_STREQ(c.sharedAssets, request.sharedAssetsPath.c_str());
    }
}

TEST_F(SceneManagerTest, FindSceneByNameIgnoresCaseAndComparesTheLastComponentOfNamesWithoutSlash)
{
    Scene* boss = NamedScene("Levels/Boss");
    Scene* title = NamedScene("Title");
    Scene* nested = NamedScene("Extra/Levels/Boss");
    struct Case
    {
        const char* name;
        Scene* expected;
    };
    const Case cases[] = {
        {"boss", boss}, // the first of the two whose last component matches
        {"LEVELS/BOSS", boss},   {"extra/levels/boss", nested}, {"TITLE", title}, {"Levels", nullptr},
        {"Other/Boss", nullptr}, {"evels/Boss", nullptr},       {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m_Scenes->FindSceneByName(c.name)) << c.name;
}

TEST_F(SceneManagerTest, UnloadingTheActiveSceneActivatesTheOtherAndTheLastLoadedSceneStays)
{
    Scene* first = NamedScene("First");
    Scene* second = NamedScene("Second");
    ASSERT_TRUE(m_Scenes->SetActiveScene(first));
    EXPECT_FALSE(m_Scenes->SetActiveScene(first)); // already active
    GameObject& root = Root("Root");
    GameObject& child = Root("Child", &root);
    const int32_t rootID = root.GetInstanceID();
    const int32_t childID = child.GetInstanceID();
    EXPECT_EQ(first, root.GetTransform()->GetScene());
    EXPECT_EQ(first, child.GetTransform()->GetScene());
    EXPECT_EQ(1u, first->GetRootCount());
    const int32_t firstRenderSettings = first->GetLevelManager(1)->GetInstanceID();
    const std::string firstHandle = Handle(first);
    const std::string secondHandle = Handle(second);

    EXPECT_TRUE(m_Scenes->UnloadScene(first));
    const std::vector<std::string> expected = {
        "active 0 -> " + firstHandle, "active " + firstHandle + " -> " + secondHandle, "unloaded " + firstHandle};
    EXPECT_EQ(expected, gEvents);
    EXPECT_EQ(second, m_Scenes->GetActiveScene());
    EXPECT_EQ(second->GetHandle(), SceneManagerGetActiveSceneHandle());
    EXPECT_EQ(1u, m_Scenes->GetSceneCount());
    EXPECT_EQ(nullptr, Object::IDToPointer(rootID));
    EXPECT_EQ(nullptr, Object::IDToPointer(childID));
    EXPECT_EQ(nullptr, Object::IDToPointer(firstRenderSettings));
    EXPECT_EQ(second->GetLevelManager(1), GetManagerFromContext(ManagerContext::kRenderSettings));
    EXPECT_EQ(-1, SceneGetBuildIndex(std::stoi(firstHandle)));

    LogCapture log(LogCapture::kConsoleSilenced);
    gEvents.clear();
    EXPECT_FALSE(m_Scenes->UnloadScene(second));
    const std::vector<LogCapture::Report> reports = log.Take();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("Unloading the last scene Second(build index: -1), is not supported. Please use "
              "SceneManager.LoadScene() to switch to another scene.",
              reports[0].message);
    EXPECT_EQ(kLogTypeWarning, reports[0].logType);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(second, m_Scenes->GetActiveScene());
    // A scene that is being loaded cannot be unloaded either.
    Scene* loading = NamedScene("Loading");
    loading->SetState(kSceneLoading);
    EXPECT_FALSE(m_Scenes->UnloadScene(loading));
    EXPECT_EQ(2u, m_Scenes->GetSceneCount());
    // One that never loaded just leaves.
    loading->SetState(kSceneUnloaded);
    EXPECT_TRUE(m_Scenes->UnloadScene(loading));
    EXPECT_EQ(1u, m_Scenes->GetSceneCount());
}

TEST_F(SceneManagerTest, SurvivorsAreListedPerCallButCollectedOnceWithAllTheyHold)
{
    ASSERT_TRUE(m_Scenes->CreateAndActivateEmptyScene());
    Scene* scene = m_Scenes->GetActiveScene();
    GameObject& keeper = Root("Keeper");
    GameObject& part = Root("Part", &keeper);
    GameObject& other = Root("Other");

    EXPECT_TRUE(m_Scenes->DontDestroyOnLoad(&keeper));
    EXPECT_TRUE(m_Scenes->DontDestroyOnLoad(keeper.GetTransform())); // a component on the root
    const int32_t keeperID = keeper.GetInstanceID();
    EXPECT_EQ((std::vector<int32_t>{keeperID, keeperID}),
              std::vector<int32_t>(m_Scenes->GetSurvivorIDs().begin(), m_Scenes->GetSurvivorIDs().end()));
    // The survivor belongs to no scene any more; the other root stays.
    EXPECT_EQ(nullptr, keeper.GetTransform()->GetScene());
    EXPECT_EQ(other.GetTransform(), scene->GetFirstRoot());
    EXPECT_EQ(1u, scene->GetRootCount());

    InstanceIDSet survivors;
    m_Scenes->CollectSurvivorObjects(survivors);
    const std::set<int32_t> expected = {keeperID, keeper.GetTransform()->GetInstanceID(), part.GetInstanceID(),
                                        part.GetTransform()->GetInstanceID()};
    EXPECT_EQ(expected, std::set<int32_t>(survivors.begin(), survivors.end()));

    // Non-roots and nothing are refused with the warning.
    LogCapture log(LogCapture::kConsoleSilenced);
    EXPECT_FALSE(m_Scenes->DontDestroyOnLoad(part.GetTransform()));
    EXPECT_FALSE(m_Scenes->DontDestroyOnLoad(nullptr));
    const std::vector<LogCapture::Report> reports = log.Take();
    ASSERT_EQ(2u, reports.size());
    for (const LogCapture::Report& report : reports) {
        EXPECT_EQ("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.",
                  report.message);
        EXPECT_EQ(kLogTypeWarning, report.logType);
    }
    EXPECT_EQ(2u, m_Scenes->GetSurvivorIDs().size());
    EXPECT_EQ(&keeper, part.GetTransform()->GetParent()->GetGameObjectPtr());

    // A survivor that is gone leaves the list.
    DestroyObjectImmediate(&keeper);
    m_Scenes->CollectSurvivorObjects(survivors);
    EXPECT_TRUE(survivors.empty());
    EXPECT_TRUE(m_Scenes->GetSurvivorIDs().empty());
}

TEST_F(SceneManagerTest, MissingPerSceneManagersAreCreatedAndASecondStoredOneIsIgnored)
{
    Scene* scene = m_Scenes->CreateEmptyScene();
    Object* renderSettings = scene->GetLevelManager(1);
    ASSERT_NE(nullptr, renderSettings);
    EXPECT_EQ(TestRenderSettings::kClassID, renderSettings->GetClassID());
    EXPECT_STREQ("RenderSettings", renderSettings->GetName());
    EXPECT_EQ((std::vector<std::string>{"Reset", "AwakeAfterLoad0", "SetName RenderSettings"}),
              TestRenderSettings::s_Calls);
    // No class for slot 23: it stays empty; the lightmap settings of slot 25 are made too.
    EXPECT_EQ(nullptr, scene->GetLevelManager(0));
    Object* lightmapSettings = scene->GetLevelManager(2);
    ASSERT_NE(nullptr, lightmapSettings);
    EXPECT_EQ(157, lightmapSettings->GetClassID());
    EXPECT_EQ(nullptr, scene->GetLevelManager(3));

    // Stored managers are taken from the queue; the second of a kind is reported.
    Object* stored[2];
    AwakeAfterLoadQueue queue(kMemLabelTempAlloc);
    for (Object*& manager : stored) {
        manager = CreateObjectByClassID(TestRenderSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        m_Objects.push_back(manager->GetInstanceID());
        queue.Add(*manager);
    }
    LogCapture log(LogCapture::kConsoleSilenced);
    TestRenderSettings::s_Calls.clear();
    scene->FindLevelManagers(queue);
    EXPECT_EQ(stored[0], scene->GetLevelManager(1));
    EXPECT_TRUE(TestRenderSettings::s_Calls.empty());
    const std::vector<LogCapture::Report> reports = log.Take();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("Multiple managers are loaded of type: RenderSettings", reports[0].message);
    DestroySingleObject(renderSettings);
    DestroySingleObject(lightmapSettings);
}

TEST_F(SceneManagerTest, ARootWhoseDestructionIsRefusedIsUnlinkedSoThatUnloadingEnds)
{
    Scene* kept = NamedScene("Kept");
    Scene* unloaded = NamedScene("Unloaded");
    ASSERT_TRUE(m_Scenes->SetActiveScene(unloaded));
    GameObject& busy = Root("Busy");
    const int32_t plainID = Root("Plain").GetInstanceID();
    busy.isActivating = true; // as while its activation runs
    LogCapture log(LogCapture::kConsoleSilenced);
    EXPECT_TRUE(m_Scenes->UnloadScene(unloaded));
    const std::vector<LogCapture::Report> reports = log.Take();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("Cannot destroy GameObject while it is being activated or deactivated.", reports[0].message);
    EXPECT_EQ(kept, m_Scenes->GetActiveScene());
    EXPECT_EQ(&busy, Object::IDToPointer(busy.GetInstanceID()));
    EXPECT_EQ(nullptr, busy.GetTransform()->GetScene());
    EXPECT_EQ(nullptr, Object::IDToPointer(plainID));
    busy.isActivating = false;
}

TEST_F(SceneManagerTest, MergingMovesTheRootsBehindTheDestinationsAndUnloadsTheSource)
{
    Scene* destination = NamedScene("Destination");
    Scene* source = NamedScene("Source");
    ASSERT_TRUE(m_Scenes->SetActiveScene(destination));
    Root("D");
    ASSERT_TRUE(m_Scenes->SetActiveScene(source));
    Root("S1");
    Root("S2");
    EXPECT_TRUE(m_Scenes->MergeScenes(source, destination));
    EXPECT_EQ(destination, m_Scenes->GetActiveScene());
    EXPECT_EQ(1u, m_Scenes->GetSceneCount());
    std::vector<std::string> names;
    for (Transform* root = destination->GetFirstRoot(); root != nullptr; root = destination->GetNextRoot(*root)) {
        names.push_back(root->GetGameObjectPtr()->GetName());
        EXPECT_EQ(destination, root->GetScene());
    }
    EXPECT_EQ((std::vector<std::string>{"D", "S1", "S2"}), names);
}

TEST_F(SceneManagerTest, TheScriptsLoadCallKeepsTheNameItLoadedByAndTheFirstLoadedSceneBecomesActive)
{
    // The data files are not there: the scenes load empty. The capture is in place before
    // the loading thread starts, as log callbacks are registered before threads log.
    std::optional<LogCapture> loading(std::in_place, LogCapture::kConsoleSilenced);
    AsyncOperation* byName = SceneManagerLoadSceneAsyncNameIndex("Assets/Scenes/Stage.scene", -1, true, false);
    AsyncOperation* byIndex = SceneManagerLoadSceneAsyncNameIndex("", 0, true, false);
    ASSERT_NE(nullptr, byName);
    ASSERT_NE(nullptr, byIndex);
    ASSERT_EQ(2u, m_Scenes->GetSceneCount());
    Scene* stage = m_Scenes->GetSceneAt(0);
    Scene* title = m_Scenes->GetSceneAt(1);
    EXPECT_STREQ("Assets/Scenes/Stage.scene", stage->GetName().c_str());
    EXPECT_STREQ("Title", title->GetName().c_str());
    EXPECT_EQ(kSceneLoading, stage->GetState());
    GetPreloadManager().WaitForAllOperations();
    loading.reset();
    EXPECT_TRUE(byName->IsDone());
    EXPECT_TRUE(byIndex->IsDone());
    byName->Release();
    byIndex->Release();
    EXPECT_EQ(kSceneLoaded, stage->GetState());
    EXPECT_EQ(stage, m_Scenes->GetActiveScene());
    EXPECT_EQ(1, SceneGetBuildIndex(stage->GetHandle()));
    EXPECT_EQ(0, SceneGetBuildIndex(title->GetHandle()));
    // Unloading by name, then the last one by index is refused.
    EXPECT_TRUE(SceneManagerUnloadSceneNameIndex("stage.SCENE", -1));
    LogCapture log(LogCapture::kConsoleSilenced);
    EXPECT_FALSE(SceneManagerUnloadSceneNameIndex("", 0));
    EXPECT_EQ(1u, log.Take().size());
}
