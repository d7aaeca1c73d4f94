// Scenes loaded from written files through the scene manager and the preload manager: the
// first scene at start-up, then a single load that replaces it but for its survivors.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/objects/scenes/tests/SceneTestSupport.h"
#include "Runtime/player/loading/LoadSceneOperation.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/player/loading/tests/LoadingTestSupport.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"
#include "Runtime/testing/SceneFiles.h"

namespace {

std::vector<std::string> gEvents;

void OnSceneLoaded(int32_t handle, int32_t mode)
{
    gEvents.push_back("loaded " + std::to_string(handle) + " mode " + std::to_string(mode));
}
void OnSceneUnloaded(int32_t handle)
{
    gEvents.push_back("unloaded " + std::to_string(handle));
}
void OnActiveSceneChanged(int32_t previous, int32_t next)
{
    gEvents.push_back("active " + std::to_string(previous) + " -> " + std::to_string(next));
}
bool RecordConsole(int, const char* format, va_list args)
{
    char text[256];
    vsnprintf(text, sizeof(text), format, args);
    gEvents.push_back(std::string("console ") + text);
    return false;
}

// The objects in local id order 1, 2, ...
void WriteScene(const std::string& path, const std::vector<Object*>& objects)
{
    EXPECT_TRUE(WriteObjectsToFile(path, objects));
}

std::vector<Object*> TreeObjects(GameObject& root)
{
    std::vector<Object*> objects = {&root, root.GetTransform()};
    Transform* transform = root.GetTransform();
    for (size_t i = 0; i < transform->GetChildCount(); ++i) {
        GameObject* child = transform->GetChild(i)->GetGameObjectPtr();
        objects.push_back(child);
        objects.push_back(child->GetTransform());
    }
    return objects;
}

std::vector<std::string> RootNames(const Scene& scene)
{
    std::vector<std::string> names;
    for (Transform* root = scene.GetFirstRoot(); root != nullptr; root = scene.GetNextRoot(*root))
        names.push_back(root->GetGameObjectPtr()->GetName());
    return names;
}

GameObject* FindRoot(const Scene& scene, const char* name)
{
    for (Transform* root = scene.GetFirstRoot(); root != nullptr; root = scene.GetNextRoot(*root)) {
        if (std::string(root->GetGameObjectPtr()->GetName()) == name)
            return root->GetGameObjectPtr();
    }
    return nullptr;
}

int RecordDuringIntegration(Object*, void*)
{
    RuntimeSceneManager& scenes = *GetSceneManager();
    gEvents.push_back("scene-load call, " + std::to_string(scenes.GetSceneCount()) + " scene(s)");
    return 0;
}

class SceneLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreatePersistentManager();
        m_Delayed = static_cast<DelayedCallManager*>(
            CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kDelayedCallManager, m_Delayed);
        ScriptingHooks hooks;
        hooks.sceneLoaded = &OnSceneLoaded;
        hooks.sceneUnloaded = &OnSceneUnloaded;
        hooks.activeSceneChanged = &OnActiveSceneChanged;
        SetScriptingHooks(hooks);
        gEvents.clear();
    }
    void TearDown() override
    {
        LoadProbe::s_OnAwake = nullptr;
        SetConsolePrintHook(nullptr);
        SetScriptingHooks(ScriptingHooks());
        DestroySingleObject(m_Delayed);
        DestroyPersistentManager();
    }

    TempFolder folder;
    DelayedCallManager* m_Delayed = nullptr;
};

} // namespace

TEST_F(SceneLoadTest, TheFirstSceneBecomesActiveAndASingleLoadKeepsOnlyWhatSurvives)
{
    RuntimeSceneManager& scenes = *GetSceneManager();
    ASSERT_EQ(0u, scenes.GetSceneCount());

    // "level0": Keeper with a child, Doomed, and a stored probe; "level1": Second.
    const std::string level0 = folder / "level0";
    const std::string level1 = folder / "level1";
    {
        GameObject& keeper = CreateTestGameObject("Keeper");
        CreateTestGameObject("Part", &keeper);
        GameObject& doomed = CreateTestGameObject("Doomed");
        Object* probe = CreateObjectByClassID(LoadProbe::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        std::vector<Object*> objects = TreeObjects(keeper);
        for (Object* object : TreeObjects(doomed))
            objects.push_back(object);
        objects.push_back(probe);
        WriteScene(level0, objects);
        GameObject& second = CreateTestGameObject("Second");
        WriteScene(level1, TreeObjects(second));
        for (GameObject* root : {&keeper, &doomed, &second})
            DestroyObjectImmediate(root);
        DestroySingleObject(probe);
    }

    // While the first scene integrates no scene is active: the loading one stands in.
    Scene* seenWhileLoading = nullptr;
    LoadProbe::s_OnAwake = [&](LoadProbe&) { seenWhileLoading = scenes.GetActiveScene(); };
    Scene* first =
        scenes.LoadScene("Assets/Scenes/Title.scene", level0.c_str(), (folder / "sharedassets0.assets").c_str(),
                         SceneLoadToken{}, 0, kSceneLoadFirstScene);
    ASSERT_NE(nullptr, first);
    const std::string firstHandle = std::to_string(first->GetHandle());
    EXPECT_EQ(first, seenWhileLoading);
    EXPECT_EQ(first, scenes.GetActiveScene());
    EXPECT_EQ(kSceneLoaded, first->GetState());
    EXPECT_STREQ("Title", first->GetName().c_str());
    EXPECT_EQ(0, first->GetBuildIndex());
    EXPECT_EQ((std::vector<std::string>{"Keeper", "Doomed"}), RootNames(*first));
    EXPECT_EQ((std::vector<std::string>{"active 0 -> " + firstHandle, "loaded " + firstHandle + " mode 2"}), gEvents);
    EXPECT_EQ(0u, GetPreloadManager().GetQueueSize());

    GameObject* keeper = FindRoot(*first, "Keeper");
    GameObject* doomed = FindRoot(*first, "Doomed");
    ASSERT_NE(nullptr, keeper);
    ASSERT_NE(nullptr, doomed);
    ASSERT_EQ(1u, keeper->GetTransform()->GetChildCount());
    const int32_t partID = keeper->GetTransform()->GetChild(0)->GetGameObjectPtr()->GetInstanceID();
    const int32_t keeperID = keeper->GetInstanceID();
    const int32_t doomedIDs[] = {doomed->GetInstanceID(), doomed->GetTransform()->GetInstanceID()};
    EXPECT_TRUE(scenes.DontDestroyOnLoad(keeper));

    // A single load of the second file; a scene-load call runs once the old objects are
    // gone and before the new scene is active.
    gEvents.clear();
    SetConsolePrintHook(&RecordConsole);
    GetDelayedCallManager().CallDelayed(&RecordDuringIntegration, keeperID, 0.0f, nullptr, 0.0f, nullptr,
                                        kDelayedCallSceneLoad);
    Scene* second = nullptr;
    LoadSceneOperation* operation =
        scenes.LoadSceneAsync("Assets/Scenes/Stage.scene", level1.c_str(), (folder / "sharedassets1.assets").c_str(),
                              SceneLoadToken{}, 1, kSceneLoadSingle, false, &second);
    EXPECT_EQ(kSceneLoading, second->GetState());
    EXPECT_EQ(2u, scenes.GetSceneCount());
    GetPreloadManager().WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    SetConsolePrintHook(nullptr);

    const std::string secondHandle = std::to_string(second->GetHandle());
    // The single load is followed by the unload of unused assets it queued.
    ASSERT_EQ(8u, gEvents.size());
    EXPECT_EQ(0u, gEvents[0].find("console UnloadTime: ")) << gEvents[0];
    EXPECT_EQ(0u, gEvents[5].find("console Unloading ")) << gEvents[5];
    EXPECT_NE(std::string::npos, gEvents[5].find("Unused Serialized files")) << gEvents[5];
    EXPECT_EQ(0u, gEvents[6].find("console \nUnloading ")) << gEvents[6];
    EXPECT_EQ(0u, gEvents[7].find("console Total: ")) << gEvents[7];
    const std::vector<std::string> rest(gEvents.begin() + 1, gEvents.begin() + 5);
    EXPECT_EQ((std::vector<std::string>{"unloaded " + firstHandle, "scene-load call, 1 scene(s)",
                                        "active 0 -> " + secondHandle, "loaded " + secondHandle + " mode 0"}),
              rest);
    for (int32_t id : doomedIDs)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(keeper, Object::IDToPointer(keeperID));
    EXPECT_NE(nullptr, Object::IDToPointer(partID));
    EXPECT_EQ(nullptr, keeper->GetTransform()->GetScene());
    ASSERT_EQ(1u, scenes.GetSceneCount());
    EXPECT_EQ(second, scenes.GetSceneAt(0));
    EXPECT_EQ(second, scenes.GetActiveScene());
    EXPECT_EQ((std::vector<std::string>{"Second"}), RootNames(*second));

    // Leave no scene or object behind for the other tests.
    DestroyObjectImmediate(keeper);
    second->DestroyAllRoots();
    scenes.ClearSurvivorObjects();
    scenes.UnloadAllScenesForSingleLoad();
    dynamic_array<Object*> probes(kMemLabelTempAlloc);
    Object::FindObjectsOfType(LoadProbe::kClassID, probes, false);
    for (Object* probe : probes)
        DestroySingleObject(probe);
}

namespace {
// What the scene-loaded callbacks saw: the load data they got and whether the probe had
// woken yet.
struct SceneLoadedCall
{
    int32_t handle;
    const AwakeAfterLoadQueue* loadData;
    size_t loadItems;
    int32_t mode;
    size_t probesAwake;
};
std::vector<SceneLoadedCall> gBeforeAwake, gAfterAwake;

void RecordBeforeAwake(int32_t handle, AwakeAfterLoadQueue& loadData, int32_t mode)
{
    gBeforeAwake.push_back({handle, &loadData, loadData.GetItemCount(), mode, LoadProbe::s_AwakeOrder.size()});
}
void RecordAfterAwake(int32_t handle, AwakeAfterLoadQueue& loadData, int32_t mode)
{
    gAfterAwake.push_back({handle, &loadData, loadData.GetItemCount(), mode, LoadProbe::s_AwakeOrder.size()});
}
} // namespace

TEST_F(SceneLoadTest, TheSceneLoadedCallbacksRunBeforeAndAfterTheWakeWithTheLoadsAwakeQueue)
{
    const std::string level0 = folder / "level0";
    {
        GameObject& root = CreateTestGameObject("Root");
        Object* probe = CreateObjectByClassID(LoadProbe::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        std::vector<Object*> objects = TreeObjects(root);
        objects.push_back(probe);
        WriteScene(level0, objects);
        DestroyObjectImmediate(&root);
        DestroySingleObject(probe);
    }
    LoadProbe::s_AwakeOrder.clear();
    gBeforeAwake.clear();
    gAfterAwake.clear();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.onSceneLoadedBeforeAwake.Register(&RecordBeforeAwake);
    callbacks.onSceneLoaded.Register(&RecordAfterAwake);
    RuntimeSceneManager& scenes = *GetSceneManager();
    Scene* scene =
        scenes.LoadScene("Assets/Scenes/Lit.scene", level0.c_str(), (folder / "sharedassets0.assets").c_str(),
                         SceneLoadToken{}, 0, kSceneLoadFirstScene);
    callbacks.onSceneLoadedBeforeAwake.Unregister(&RecordBeforeAwake);
    callbacks.onSceneLoaded.Unregister(&RecordAfterAwake);
    ASSERT_NE(nullptr, scene);
    ASSERT_EQ(1u, gBeforeAwake.size());
    ASSERT_EQ(1u, gAfterAwake.size());
    EXPECT_EQ(scene->GetHandle(), gBeforeAwake[0].handle);
    EXPECT_EQ(scene->GetHandle(), gAfterAwake[0].handle);
    EXPECT_EQ(int32_t(kSceneLoadFirstScene), gBeforeAwake[0].mode);
    EXPECT_EQ(int32_t(kSceneLoadFirstScene), gAfterAwake[0].mode);
    // The same queue, holding the scene's three objects, at both calls.
    EXPECT_EQ(gBeforeAwake[0].loadData, gAfterAwake[0].loadData);
    EXPECT_EQ(3u, gBeforeAwake[0].loadItems);
    EXPECT_EQ(3u, gAfterAwake[0].loadItems);
    EXPECT_EQ(0u, gBeforeAwake[0].probesAwake);
    EXPECT_EQ(1u, gAfterAwake[0].probesAwake);
    scene->DestroyAllRoots();
    for (int32_t id : LoadProbe::s_AwakeOrder)
        if (Object* probe = Object::IDToPointer(id))
            DestroySingleObject(probe);
    scenes.UnloadAllScenesForSingleLoad();
}
