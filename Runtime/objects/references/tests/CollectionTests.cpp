// Unused-asset collection run through the unload-unused-assets operation on the preload
// manager, the asset reference storage, the scripting table's part in tracing and
// unloading, and the collection of referenced ids.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/objects/InstanceIDMap.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/collection/AssetReferenceStorage.h"
#include "Runtime/objects/collection/DebuggerAttach.h"
#include "Runtime/objects/collection/GenericSlowGarbageCollector.h"
#include "Runtime/objects/collection/UnusedAssetCollection.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/tests/ReferenceStandIns.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/objects/transfer/IDCollectorFunctor.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/player/loading/UnloadUnusedAssetsOperation.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/testing/ConsoleCapture.h"
#include "Runtime/testing/LogCapture.h"

namespace {

template <class T> T& Make(bool persistent = false)
{
    T* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    object->SetIsPersistent(persistent);
    return *object;
}

bool Alive(int32_t id)
{
    return Object::IDToPointer(id) != nullptr;
}

// Runs the collection the way the player does.
UnloadUnusedAssetsOperation* RunUnloadUnusedAssets(bool trace)
{
    UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Start(trace);
    GetPreloadManager().WaitForAllOperations();
    return operation;
}

class CollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Console.emplace(ConsoleCapture::kAllOutput);
    }
    void TearDown() override
    {
        m_Console.reset();
        SetScriptingHooks(ScriptingHooks());
        for (int32_t id : m_Scene)
            DestroyObjectImmediate(Object::IDToPointer(id));
        RunUnloadUnusedAssets(false)->Release();
    }
    GameObject& SceneObject(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Scene.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    RefComponent& AddRef(GameObject& gameObject)
    {
        return *static_cast<RefComponent*>(AddComponent(gameObject, RefComponent::kClassID));
    }

    std::vector<int32_t> m_Scene;
    std::optional<ConsoleCapture> m_Console;
};

} // namespace

TEST_F(CollectionTest, KeepsWhatRootsReachAndDeletesTheRest)
{
    // A scene component references material A, which references texture T1; T1's own
    // reference (to T2) is never followed.
    TestTexture& t2 = Make<TestTexture>(true);
    TestTexture& t1 = Make<TestTexture>(true);
    t1.ref.SetInstanceID(t2.GetInstanceID());
    TestMaterial& a = Make<TestMaterial>(true);
    a.ref.SetInstanceID(t1.GetInstanceID());
    AddRef(SceneObject("Scene")).ref.SetInstanceID(a.GetInstanceID());

    // A prefab (persistent GameObject and component) that nothing references holds B.
    TestMaterial& b = Make<TestMaterial>(true);
    GameObject& prefab = Make<GameObject>(true);
    RefComponent& prefabComponent = Make<RefComponent>(true);
    prefab.AttachComponentNoNotify(prefabComponent);
    prefabComponent.ref.SetInstanceID(b.GetInstanceID());

    // Kept by hide flag 32 together with what it references (a run-time material too).
    TestMaterial& kept = Make<TestMaterial>(false);
    kept.SetHideFlags(Object::kHideFlagDontUnloadUnusedAsset);
    TestTexture& keptTexture = Make<TestTexture>(true);
    kept.plainRef.SetInstanceID(keptTexture.GetInstanceID());

    const int32_t survivors[] = {t1.GetInstanceID(), a.GetInstanceID(), kept.GetInstanceID(),
                                 keptTexture.GetInstanceID()};
    const int32_t doomed[] = {t2.GetInstanceID(), b.GetInstanceID(), prefab.GetInstanceID(),
                              prefabComponent.GetInstanceID()};
    const size_t liveBefore = GetInstanceIDMap()->size();

    UnloadUnusedAssetsOperation* operation = RunUnloadUnusedAssets(false);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    operation->Release();

    for (int32_t id : survivors)
        EXPECT_TRUE(Alive(id)) << id;
    for (int32_t id : doomed)
        EXPECT_FALSE(Alive(id)) << id;
    const size_t liveAfter = GetInstanceIDMap()->size();
    EXPECT_EQ(liveBefore - 4, liveAfter);
    ASSERT_GE(m_Console->Lines().size(), 2u);
    const std::string expected =
        "\nUnloading 4 unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(liveAfter) + ".\n";
    EXPECT_EQ(expected, m_Console->Lines()[m_Console->Lines().size() - 2]);
    EXPECT_EQ(0u, m_Console->Lines().back().find("Total: ")) << m_Console->Lines().back();

    kept.SetHideFlags(0);
}

TEST_F(CollectionTest, AMaterialOnlyAnUnreachedObjectReferencesGoesWithItsTexture)
{
    TestTexture& texture = Make<TestTexture>(true);
    TestMaterial& material = Make<TestMaterial>(true);
    material.ref.SetInstanceID(texture.GetInstanceID());
    const int32_t ids[] = {texture.GetInstanceID(), material.GetInstanceID()};
    RunUnloadUnusedAssets(false)->Release();
    for (int32_t id : ids)
        EXPECT_FALSE(Alive(id));
}

TEST_F(CollectionTest, ReferenceStorageCountsAndItsIdsSurvive)
{
    AssetReferenceStorage& storage = *GetAssetReferenceStorage();
    TestTexture& texture = Make<TestTexture>(true);
    const int32_t id = texture.GetInstanceID();
    {
        AssetReference first;
        AssetReference second;
        first.Set(id);
        second.Set(id);
        EXPECT_EQ(2, storage.GetCount(id));
        RunUnloadUnusedAssets(false)->Release();
        EXPECT_TRUE(Alive(id));

        storage.Release(id);
        EXPECT_EQ(1, storage.GetCount(id));
        EXPECT_EQ(1u, storage.GetEntryCount());
        storage.Release(id);
        EXPECT_EQ(0, storage.GetCount(id));
        EXPECT_EQ(0u, storage.GetEntryCount());
        storage.Retain(id);
        storage.Retain(id);
    }
    // Both references released their count.
    EXPECT_EQ(0, storage.GetCount(id));
    RunUnloadUnusedAssets(false)->Release();
    EXPECT_FALSE(Alive(id));
}

// The test bridge's walk state.
struct ManagedReferenceWalk
{
    ManagedWalkFoundObject found;
    void* userData;
    ManagedWalkFree release;
};

namespace {

// The test scripting table: a "managed object" is a list of native objects it reaches.
struct FakeManaged
{
    std::vector<Object*> reaches;
};

FakeManaged gStatics;
FakeManaged gKept;
int32_t gScriptID = 0;
std::vector<std::string> gScriptCalls;

ManagedReferenceWalk* CreateWalk(size_t, ManagedWalkFoundObject found, void* userData, ManagedWalkAllocate allocate,
                                 ManagedWalkFree release)
{
    gScriptCalls.push_back("create");
    return new (allocate(sizeof(ManagedReferenceWalk))) ManagedReferenceWalk{found, userData, release};
}
void Visit(ScriptingObjectPtr object, ManagedReferenceWalk* walk)
{
    for (Object* reached : reinterpret_cast<FakeManaged*>(object)->reaches)
        walk->found(reached, walk->userData);
}
void VisitStatics(ManagedReferenceWalk* walk)
{
    gScriptCalls.push_back("statics");
    Visit(reinterpret_cast<ScriptingObjectPtr>(&gStatics), walk);
}
void EndWalk(ManagedReferenceWalk* walk)
{
    gScriptCalls.push_back("end");
    walk->release(walk);
}
int32_t ScriptOf(Component*)
{
    return gScriptID;
}
void KeptObjects(Component*, dynamic_array<ScriptingObjectPtr>& out)
{
    out.push_back(reinterpret_cast<ScriptingObjectPtr>(&gKept));
}
bool PrepareForUnload(Component* behaviour)
{
    gScriptCalls.push_back(std::string("unload ") + (Alive(behaviour->GetInstanceID()) ? "live" : "gone"));
    return true;
}

ScriptingHooks TestTable()
{
    ScriptingHooks hooks;
    hooks.managedWalkCreate = &CreateWalk;
    hooks.managedWalkVisit = &Visit;
    hooks.managedWalkVisitStatics = &VisitStatics;
    hooks.managedWalkEnd = &EndWalk;
    hooks.behaviourScriptInstanceID = &ScriptOf;
    hooks.behaviourKeptObjects = &KeptObjects;
    hooks.behaviourPrepareForUnload = &PrepareForUnload;
    return hooks;
}

} // namespace

TEST_F(CollectionTest, TracingMarksWhatTheManagedWalkReportsAndUnloadedScriptsArePrepared)
{
    SetScriptingHooks(TestTable());
    for (bool trace : {true, false}) {
        SCOPED_TRACE(trace ? "tracing" : "not tracing");
        gScriptCalls.clear();
        TestScript& script = Make<TestScript>(true);
        TestTexture& fromStatics = Make<TestTexture>(true);
        TestTexture& fromKept = Make<TestTexture>(true);
        gScriptID = script.GetInstanceID();
        gStatics.reaches = {&fromStatics};
        gKept.reaches = {&fromKept};
        GameObject& holder = SceneObject("Holder");
        AddComponent(holder, TestScriptBehaviour::kClassID);
        // A persistent script component that nothing references, and a run-time one on
        // no GameObject (a script asset made at run time): both are candidates.
        Make<TestScriptBehaviour>(true);
        Make<TestScriptBehaviour>(false);
        const int32_t traced[] = {script.GetInstanceID(), fromStatics.GetInstanceID(), fromKept.GetInstanceID()};

        RunUnloadUnusedAssets(trace)->Release();

        for (int32_t id : traced)
            EXPECT_EQ(trace, Alive(id)) << id;
        const std::vector<std::string> expected =
            trace ? std::vector<std::string>{"create", "statics", "end", "unload live", "unload live"}
                  : std::vector<std::string>{"unload live", "unload live"};
        EXPECT_EQ(expected, gScriptCalls);
        for (int32_t id : traced)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
    }
}

TEST_F(CollectionTest, QueuedOperationClosesUnkeptFilesAndDeletesTheirUnusedObjects)
{
    CreatePersistentManager();
    TempFolder folder;
    const std::string path = folder / "unused.assets";
    {
        TestMaterial& material = Make<TestMaterial>(true);
        material.value = 7;
        SerializedFileWriter writer(false, false);
        writer.MapInstanceID(material.GetInstanceID(), 0, 1);
        ASSERT_TRUE(writer.AddObject(1, material));
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        DestroySingleObject(&material);
    }
    PersistentManager& manager = GetPersistentManager();
    ASSERT_EQ(0, manager.LoadWholeFileAndIntegrate(path.c_str()));
    ASSERT_TRUE(manager.IsFileOpen(path.c_str()));
    dynamic_array<Object*> loaded(kMemLabelTempAlloc);
    Object::FindObjectsOfType(TestMaterial::kClassID, loaded, false);
    ASSERT_EQ(1u, loaded.size());
    const int32_t id = loaded[0]->GetInstanceID();
    EXPECT_TRUE(loaded[0]->IsPersistent());

    UnloadUnusedAssetsOperation* operation = RunUnloadUnusedAssets(false);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    operation->Release();
    EXPECT_FALSE(Alive(id));
    EXPECT_FALSE(manager.IsFileOpen(path.c_str()));
    DestroyPersistentManager();
}

TEST(CollectReferencedIDs, FollowsCollectedReferencesOnceAroundACycle)
{
    // A -> B -> C -> A through followed references; each also holds a plain reference.
    std::vector<TestMaterial*> cycle;
    for (int i = 0; i < 3; ++i)
        cycle.push_back(&Make<TestMaterial>());
    TestMaterial& outside = Make<TestMaterial>();
    for (int i = 0; i < 3; ++i) {
        cycle[i]->ref.SetInstanceID(cycle[(i + 1) % 3]->GetInstanceID());
        cycle[i]->plainRef.SetInstanceID(outside.GetInstanceID());
    }
    TestMaterial::s_RemapWalks = 0;
    InstanceIDSet set;
    CollectReferencedIDs(*cycle[0], set);
    const InstanceIDSet expected = {cycle[0]->GetInstanceID(), cycle[1]->GetInstanceID(), cycle[2]->GetInstanceID()};
    EXPECT_EQ(expected, set);
    EXPECT_EQ(3, TestMaterial::s_RemapWalks);
    for (TestMaterial* material : cycle)
        DestroySingleObject(material);
    DestroySingleObject(&outside);
}

TEST_F(CollectionTest, TheLevelManagersOfEveryScenePassAsUsed)
{
    RuntimeSceneManager& scenes = *GetSceneManager();
    Scene* scene = scenes.CreateEmptyScene();
    Object* inScene = scene->GetLevelManager(1);
    ASSERT_NE(inScene, nullptr);
    ASSERT_EQ(TestLevelManager::kClassID, inScene->GetClassIDVirtual());
    const int32_t inSceneID = inScene->GetInstanceID();
    const int32_t strayID = Make<TestLevelManager>().GetInstanceID();

    RunUnloadUnusedAssets(false)->Release();
    EXPECT_TRUE(Alive(inSceneID));
    EXPECT_FALSE(Alive(strayID));
    scenes.UnloadAllScenesForSingleLoad();
    EXPECT_FALSE(Alive(inSceneID));
}

namespace {
// Follows only the plain reference of a material.
void MarkPlainReference(Object& object, GenericSlowGarbageCollector& collector)
{
    MarkInstanceID(collector, static_cast<TestMaterial&>(object).plainRef.GetInstanceID());
}
} // namespace

TEST_F(CollectionTest, AClassWalkRegisteredForAMaterialReplacesTheGenericWalk)
{
    TestMaterial& material = Make<TestMaterial>(true);
    TestTexture& followedGenerically = Make<TestTexture>(true);
    TestTexture& followedByTheWalk = Make<TestTexture>(true);
    material.ref.SetInstanceID(followedGenerically.GetInstanceID());
    material.plainRef.SetInstanceID(followedByTheWalk.GetInstanceID());
    AddRef(SceneObject("User")).ref.SetInstanceID(material.GetInstanceID());
    const int32_t generic = followedGenerically.GetInstanceID();
    const int32_t walked = followedByTheWalk.GetInstanceID();

    RegisterUnusedAssetReferenceWalk(TestMaterial::kClassID, &MarkPlainReference);
    RunUnloadUnusedAssets(false)->Release();
    RegisterUnusedAssetReferenceWalk(TestMaterial::kClassID, nullptr);
    EXPECT_FALSE(Alive(generic));
    EXPECT_TRUE(Alive(walked));
    EXPECT_TRUE(Alive(material.GetInstanceID()));
}

TEST(DebuggerAttach, TheVariableSetsAStickyFlag)
{
    unsetenv("VORLA_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
    CheckGiveChanceToAttachDebugger();
    EXPECT_FALSE(GetGiveChanceToAttachDebugger());
    setenv("VORLA_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "1", 1);
    CheckGiveChanceToAttachDebugger();
    unsetenv("VORLA_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
    CheckGiveChanceToAttachDebugger();
    EXPECT_TRUE(GetGiveChanceToAttachDebugger());
}

namespace {
int32_t gLoadedDuringMarking = 0;
// Stands for a walk that makes an object appear while marking runs.
void CreateWhileMarking(Object&, GenericSlowGarbageCollector&)
{
    gLoadedDuringMarking = Make<TestTexture>(true).GetInstanceID();
}
} // namespace

TEST_F(CollectionTest, ObjectsAppearingWhileMarkingAreReportedAndTheUnmarkedStillGo)
{
    TestMaterial& material = Make<TestMaterial>(true);
    material.SetHideFlags(Object::kHideFlagDontUnloadUnusedAsset);
    const int32_t unused = Make<TestTexture>(true).GetInstanceID();
    RegisterUnusedAssetReferenceWalk(TestMaterial::kClassID, &CreateWhileMarking);
    LogCapture log;
    RunUnloadUnusedAssets(false)->Release();
    RegisterUnusedAssetReferenceWalk(TestMaterial::kClassID, nullptr);
    EXPECT_TRUE(log.Contains("UnloadUnusedAssets incorrect caused some assets to load."));
    EXPECT_FALSE(Alive(unused));
    // Not seen by this collection, so not deleted by it.
    EXPECT_TRUE(Alive(gLoadedDuringMarking));
    material.SetHideFlags(0);
}

TEST_F(CollectionTest, TracingWithoutAWalkFollowsScriptComponentsLikeOtherObjects)
{
    TestTexture& texture = Make<TestTexture>(true);
    GameObject& holder = SceneObject("Holder");
    static_cast<TestScriptBehaviour*>(AddComponent(holder, TestScriptBehaviour::kClassID))
        ->ref.SetInstanceID(texture.GetInstanceID());
    RunUnloadUnusedAssets(true)->Release();
    EXPECT_TRUE(Alive(texture.GetInstanceID()));
}
