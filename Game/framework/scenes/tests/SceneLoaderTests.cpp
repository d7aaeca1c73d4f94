// The scene loader over six scenes written with the engine's writer and loaded by build
// index through the build settings, as the game's scenes are: each root object tagged
// "SceneRoot" with a root component that records its calls by frame. A persistent driver
// steps the loader from its Update and LateUpdate with the frame's scaled and real times,
// as the root manager does.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Game/framework/scenes/SceneLoader.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/settings/BuildSettings.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/application/SceneManager.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace SceneLoaderTests {

using Game::SceneLoader;
using VorlaEngine::SceneManagement::LoadSceneMode;
using VorlaEngine::SceneManagement::SceneManager;

struct Call
{
    int frame;
    int scene;
    std::string what;
    float deltaTime;
    float unscaledDeltaTime;
};
std::vector<Call> gCalls;
int gFrame = 0;
// The loader under test, for roots that change scene from their entry.
SceneLoader* gLoader = nullptr;

void Record(int scene, const char* what, float deltaTime = 0.0f, float unscaledDeltaTime = 0.0f)
{
    gCalls.push_back({gFrame, scene, what, deltaTime, unscaledDeltaTime});
}

// A scene's root: records each call with its scene number; its entry coroutine takes
// `enterSteps` frames. A loading screen's root (`persist`) keeps its object across the
// single load of the target and gives up the root tag, so that the loader finds the new
// scene's root and destroys this one itself.
class RecordingRoot : public VorlaEngine::ScriptBehaviour, public virtual Game::ISceneRoot
{
    TARNIC_CLASS(RecordingRoot, VorlaEngine::ScriptBehaviour)

    Ref<System::Collections::IEnumerator> Enter() override
    {
        Record(m_Scene, "enter");
        if (m_Persist) {
            VorlaEngine::Object::DontDestroyOnLoad(get_gameObject());
            get_gameObject()->set_tag(tarnic_string_new("Untagged"));
        }
        if (m_NullEnter)
            return nullptr;
        return Steps();
    }
    TarnicCoroutine Steps()
    {
        for (int32_t i = 0; i < m_EnterSteps; ++i) {
            Record(m_Scene, "step");
            co_yield nullptr;
        }
        Record(m_Scene, "entered");
        if (m_LoadOnEnter >= 0 && gLoader)
            gLoader->LoadScene(m_LoadOnEnter);
    }
    void Update(float deltaTime, float unscaledDeltaTime) override
    {
        Record(m_Scene, "update", deltaTime, unscaledDeltaTime);
    }
    void LateUpdate(float deltaTime, float unscaledDeltaTime) override
    {
        Record(m_Scene, "late", deltaTime, unscaledDeltaTime);
    }
    void Leave() override { Record(m_Scene, "leave"); }

    int32_t m_Scene;
    int32_t m_EnterSteps;
    bool m_Persist;
    bool m_NullEnter;      // a faulty root whose Enter gives no coroutine
    int32_t m_LoadOnEnter; // a scene its entry changes to at its end, as a stage's start does
};

// Steps the loader from the engine's Update and LateUpdate; a scene change asked for in
// m_Request is made in the next Update, before the loader's step.
class LoaderDriver : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(LoaderDriver, VorlaEngine::ScriptBehaviour)

    void Update()
    {
        if (!m_Loader)
            return;
        if (m_Request >= 0) {
            m_Loader->LoadScene(m_Request);
            m_Request = -1;
        }
        m_Loader->Update(VorlaEngine::Time::get_deltaTime(), VorlaEngine::Time::get_unscaledDeltaTime());
    }
    void LateUpdate()
    {
        if (m_Loader)
            m_Loader->LateUpdate(VorlaEngine::Time::get_deltaTime(), VorlaEngine::Time::get_unscaledDeltaTime());
    }

    Ref<SceneLoader> m_Loader;
    int32_t m_Request;
};

} // namespace SceneLoaderTests

using SceneLoaderTests::LoaderDriver;
using SceneLoaderTests::RecordingRoot;

TARNIC_DEFINE_CLASS(SceneLoaderTests::RecordingRoot, "SceneLoaderTests", "RecordingRoot", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, RecordingRoot, Game::ISceneRoot);
    b.Field("scene", &RecordingRoot::m_Scene);
    b.Field("enterSteps", &RecordingRoot::m_EnterSteps);
    b.Field("persist", &RecordingRoot::m_Persist);
    b.Field("nullEnter", &RecordingRoot::m_NullEnter);
    b.Field("loadOnEnter", &RecordingRoot::m_LoadOnEnter);
})
TARNIC_DEFINE_CLASS(SceneLoaderTests::LoaderDriver, "SceneLoaderTests", "LoaderDriver", [](TarnicClassBuilder& b) {
    b.Field("loader", &LoaderDriver::m_Loader, kTarnicFieldPrivate);
    b.Field("request", &LoaderDriver::m_Request, kTarnicFieldPrivate);
    TARNIC_METHOD(b, LoaderDriver, Update);
    TARNIC_METHOD(b, LoaderDriver, LateUpdate);
})

namespace SceneLoaderTests {
namespace {

constexpr int kSceneCount = 6;
constexpr int kLoadingScene = 3;
// Frames a background load may take before a test gives up.
constexpr int kMaxFrames = 400;

struct SceneSpec
{
    bool root = true; // the object carries the scene-root tag
    int32_t enterSteps = 0;
    bool persist = false;
    bool nullEnter = false;
    int32_t loadOnEnter = -1;
};
typedef std::array<SceneSpec, kSceneCount> Scenes;

std::string DataName(int index)
{
    return "level" + std::to_string(index);
}

class SceneLoading : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        gCalls.clear();
        gFrame = 0;
        TagManager& tags = GetTagManager();
        if (tags.StringToTag(SceneLoader::kSceneRootTag) == -1)
            tags.RegisterTag(kFirstUserTag, SceneLoader::kSceneRootTag);
        m_SavedBuild = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
        m_Build = static_cast<BuildSettings*>(
            CreateObjectByClassID(BuildSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        dynamic_array<EngineString> paths(kMemLabelTempAlloc);
        for (int i = 0; i < kSceneCount; ++i)
            paths.push_back(EngineString(("Assets/Scenes/Scene" + std::to_string(i) + ".scene").c_str()));
        m_Build->SetScenes(paths);
        SetManagerInContext(ManagerContext::kBuildSettings, m_Build);
    }
    void TearDown() override
    {
        VorlaEngine::Time::set_timeScale(1.0f);
        // Loads still under way finish first, so that nothing integrates after the files go.
        for (int i = 0; i < 50 && GetPreloadManager().GetQueueSize() > 0; ++i)
            Step();
        // The load operations of the scripts' loads go with their handles' finalizers.
        gLoader = nullptr;
        m_Driver = nullptr;
        tarnic_gc_collect();
        tarnic_gc_wait_for_pending_finalizers();
        RuntimeSceneManager& scenes = *GetSceneManager();
        for (int32_t id : scenes.GetSurvivorIDs()) {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        scenes.ClearSurvivorObjects();
        for (size_t i = 0; i < scenes.GetSceneCount(); ++i)
            m_Scenes.push_back(scenes.GetSceneAt(i));
        DestroyLevelManagers();
        for (int i = 0; i < kSceneCount; ++i)
            m_Paths.push_back(DataName(i));
        UnloadAll();
        scenes.UnloadAllScenesForSingleLoad();
        for (int i = 0; i < kSceneCount; ++i) {
            GetPersistentManager().UnloadStream(DataName(i).c_str(), true);
            GetPersistentManager().SetPathAlias(DataName(i).c_str(), "");
        }
        SetManagerInContext(ManagerContext::kBuildSettings, m_SavedBuild);
        DestroySingleObject(m_Build);
        LoadedLevelTest::TearDown();
    }

    // Scene i is "level<i>" of the build settings, a file of this test's folder.
    void WriteScenes(const Scenes& specs)
    {
        for (int i = 0; i < kSceneCount; ++i) {
            const std::string path = m_Folder / ("scene" + std::to_string(i));
            LoadedLevelOptions options;
            const SceneSpec spec = specs[i];
            options.fill = [&](ScriptingObjectPtr instance, int) {
                RecordingRoot* root = dynamic_cast<RecordingRoot*>(static_cast<TarnicObject*>(instance));
                ASSERT_NE(nullptr, root);
                root->m_Scene = i;
                root->m_EnterSteps = spec.enterSteps;
                root->m_Persist = spec.persist;
                root->m_NullEnter = spec.nullEnter;
                root->m_LoadOnEnter = spec.loadOnEnter;
                if (spec.root)
                    root->get_gameObject()->set_tag(tarnic_string_new(SceneLoader::kSceneRootTag));
            };
            ASSERT_TRUE(WriteScriptLevelFile(path, {RecordingRoot::StaticClass()}, true, options)) << path;
            GetPersistentManager().SetPathAlias(DataName(i).c_str(), path.c_str());
        }
    }

    // One frame of the player loop; its number.
    int Step(double seconds = 0.1)
    {
        ++gFrame;
        Frame(seconds);
        return gFrame;
    }

    // Frames until done says so (false after kMaxFrames), giving the loading thread time.
    bool StepUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < kMaxFrames; ++i) {
            if (done())
                return true;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    static int ActiveBuildIndex() { return SceneManager::GetActiveScene().get_buildIndex(); }
    SceneLoader& Loader() { return *m_Driver->m_Loader.Get(); }

    // Scene `scene` loaded by itself, and the driver, kept across loads, with a new loader
    // whose first steps find that scene's root and run it in.
    void StartIn(int scene)
    {
        SceneManager::LoadScene(scene, LoadSceneMode::Single);
        Step();
        ASSERT_EQ(scene, ActiveBuildIndex());
        ::ScriptBehaviour* driver = Add(LoaderDriver::StaticClass());
        ASSERT_NE(nullptr, driver);
        ASSERT_TRUE(GetSceneManager()->DontDestroyOnLoad(driver->GetGameObjectPtr()));
        m_Driver = dynamic_cast<LoaderDriver*>(static_cast<TarnicObject*>(driver->GetInstance()));
        ASSERT_TRUE(m_Driver);
        m_Driver->m_Request = -1;
        m_Driver->m_Loader = TarnicNew<SceneLoader>(kLoadingScene);
        gLoader = m_Driver->m_Loader.Get();
        EXPECT_EQ(scene, Loader().GetSceneIndex());
        EXPECT_EQ(SceneLoader::kLoading, Loader().GetState());
        ASSERT_TRUE(StepUntil([&] { return Loader().GetState() == SceneLoader::kRunning; }));
    }

    std::vector<Call> CallsOf(int scene) const
    {
        std::vector<Call> calls;
        for (const Call& call : gCalls) {
            if (call.scene == scene)
                calls.push_back(call);
        }
        return calls;
    }
    static bool Has(int frame, int scene, const char* what)
    {
        for (const Call& call : gCalls) {
            if (call.frame == frame && call.scene == scene && call.what == what)
                return true;
        }
        return false;
    }
    // The frame of the first call `what` of scene, -1 when none.
    static int FirstFrame(int scene, const char* what)
    {
        for (const Call& call : gCalls) {
            if (call.scene == scene && call.what == what)
                return call.frame;
        }
        return -1;
    }
    static int LastFrame(int scene)
    {
        int last = -1;
        for (const Call& call : gCalls) {
            if (call.scene == scene)
                last = call.frame;
        }
        return last;
    }

    BuildSettings* m_Build = nullptr;
    ::Object* m_SavedBuild = nullptr;
    Ref<LoaderDriver> m_Driver;
};

TEST_F(SceneLoading, TheFirstUpdateFindsTheActiveScenesRootAndRunsItInFirst)
{
    Scenes scenes;
    scenes[2].enterSteps = 2;
    WriteScenes(scenes);
    StartIn(2);
    // Frame 1 loaded the scene; the loader's first step found the root and called Enter,
    // the coroutine took a step in each of the next two frames and ended in the third,
    // whose late update is the root's first; updates begin with the next frame.
    const std::vector<std::string> expected = {"enter", "step", "step", "entered", "late"};
    std::vector<std::string> seen;
    for (const Call& call : CallsOf(2))
        seen.push_back(call.what);
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(2, FirstFrame(2, "enter"));
    EXPECT_EQ(5, FirstFrame(2, "entered"));
    const int first = Step();
    EXPECT_TRUE(Has(first, 2, "update"));
    EXPECT_TRUE(Has(first, 2, "late"));
    EXPECT_TRUE(Loader().GetCurrentRoot());
}

TEST_F(SceneLoading, AChangeRunsTheLoadingRootWhileTheTargetLoadsThenOnlyTheNewRoot)
{
    Scenes scenes;
    scenes[2].enterSteps = 1;
    scenes[3] = {true, 2, true};
    scenes[5].enterSteps = 2;
    WriteScenes(scenes);
    StartIn(2);

    m_Driver->m_Request = 5;
    const int request = Step();
    EXPECT_TRUE(Has(request, 2, "leave"));
    EXPECT_EQ(request, LastFrame(2)) << "the leaving root is not updated after its Leave";
    EXPECT_EQ(5, Loader().GetSceneIndex());
    EXPECT_EQ(2, Loader().GetPreviousSceneIndex());

    // One frame later the loading scene is the active one and its root is entered.
    const int loading = Step();
    EXPECT_EQ(kLoadingScene, ActiveBuildIndex());
    EXPECT_TRUE(Has(loading, 3, "enter"));
    int32_t loadingObject = 0;
    ASSERT_TRUE(StepUntil([&] {
        EXPECT_EQ(5, Loader().GetSceneIndex());
        EXPECT_EQ(2, Loader().GetPreviousSceneIndex());
        if (Loader().m_LoadingRootObject)
            loadingObject = Loader().m_LoadingRootObject->GetInstanceID();
        return Loader().GetState() == SceneLoader::kRunning;
    }));
    ASSERT_NE(0, loadingObject);
    EXPECT_EQ(5, ActiveBuildIndex());

    // The loading root's entry ran to its end before its first update (its late updates
    // run from the start).
    std::vector<std::string> loadingCalls;
    for (const Call& call : CallsOf(3)) {
        if (call.what != "late")
            loadingCalls.push_back(call.what);
    }
    ASSERT_GE(loadingCalls.size(), 5u);
    EXPECT_EQ((std::vector<std::string>{"enter", "step", "step", "entered", "update"}),
              std::vector<std::string>(loadingCalls.begin(), loadingCalls.begin() + 5));

    // The new root was entered while the loading root kept getting its updates, up to the
    // frame in which the entry ended and the loading root's object went.
    const int entered5 = FirstFrame(5, "enter");
    const int done5 = FirstFrame(5, "entered");
    ASSERT_GT(entered5, loading);
    EXPECT_EQ(entered5 + 3, done5);
    for (int frame = entered5; frame <= done5; ++frame) {
        EXPECT_TRUE(Has(frame, 3, "update")) << frame;
        if (frame < done5) {
            EXPECT_TRUE(Has(frame, 3, "late")) << frame;
        }
    }
    EXPECT_EQ(done5, LastFrame(3));
    EXPECT_EQ(nullptr, ::Object::IDToPointer(loadingObject)) << "destroyed at the end of the change's last frame";
    EXPECT_FALSE(Loader().m_LoadingRoot);

    // From then on the new root alone, every frame, with the frame's times.
    for (int i = 0; i < 3; ++i) {
        const int frame = Step();
        EXPECT_TRUE(Has(frame, 5, "update")) << frame;
        EXPECT_TRUE(Has(frame, 5, "late")) << frame;
    }
    EXPECT_EQ(done5, LastFrame(3));
    EXPECT_EQ(request, LastFrame(2));
    EXPECT_EQ(done5 + 1, FirstFrame(5, "update"));
    const Call& last = gCalls.back();
    EXPECT_NEAR(0.1f, last.deltaTime, 1e-5f);
    EXPECT_NEAR(0.1f, last.unscaledDeltaTime, 1e-5f);
}

TEST_F(SceneLoading, RootsGetTheRealFrameTimeBesideTheScaledOne)
{
    WriteScenes(Scenes());
    StartIn(2);
    const struct
    {
        float scale;
        double seconds;
        float scaled;
    } cases[] = {{0.0f, 0.25, 0.0f}, {0.5f, 0.2, 0.1f}, {1.0f, 0.1, 0.1f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        VorlaEngine::Time::set_timeScale(c.scale);
        const int frame = Step(c.seconds);
        int seen = 0;
        for (const Call& call : gCalls) {
            if (call.frame != frame)
                continue;
            ++seen;
            EXPECT_EQ(2, call.scene);
            EXPECT_NEAR(c.scaled, call.deltaTime, 1e-5f) << call.what;
            EXPECT_NEAR(static_cast<float>(c.seconds), call.unscaledDeltaTime, 1e-5f) << call.what;
        }
        EXPECT_EQ(2, seen) << "update and late update";
    }
}

TEST_F(SceneLoading, AdditiveLoadsAndUnloadsLeaveTheLoaderAsItWas)
{
    WriteScenes(Scenes());
    StartIn(2);
    Ref<Game::ISceneRoot> root = Loader().GetCurrentRoot();
    ASSERT_TRUE(root);

    SceneLoader::LoadSceneAdditive(4);
    Step();
    EXPECT_NE(nullptr, GetSceneManager()->FindSceneByBuildIndex(4)) << "loaded at the next frame";
    SceneLoader::UnloadScene(4);
    const int frame = Step();
    EXPECT_EQ(nullptr, GetSceneManager()->FindSceneByBuildIndex(4));
    EXPECT_EQ(2, ActiveBuildIndex());

    EXPECT_EQ(SceneLoader::kRunning, Loader().GetState());
    EXPECT_EQ(root.Get(), Loader().GetCurrentRoot().Get());
    EXPECT_EQ(2, Loader().GetSceneIndex());
    EXPECT_TRUE(CallsOf(4).empty()) << "the added scene's root is not the loader's";
    EXPECT_TRUE(Has(frame, 2, "update"));
    EXPECT_TRUE(Has(frame, 2, "late"));
}

TEST_F(SceneLoading, ScenesWithoutARoot)
{
    const struct
    {
        const char* name;
        int noRoot;       // the scene written without the tag
        int target;       // the scene asked for
        int32_t state;    // the loader's state once the change is over
        int updatedScene; // the root updated afterwards, -1 none
    } cases[] = {
        {"a target without a root leaves the loader idle", 4, 4, SceneLoader::kIdle, -1},
        {"a loading scene without a root still loads the target", 3, 5, SceneLoader::kRunning, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        Scenes scenes;
        scenes[3] = {true, 1, true};
        scenes[c.noRoot].root = false;
        WriteScenes(scenes);
        StartIn(2);
        m_Driver->m_Request = c.target;
        Step();
        // The loading scene becomes active, then the target loads.
        int32_t loadingObject = 0;
        ASSERT_TRUE(StepUntil([&] {
            if (Loader().m_LoadingRootObject)
                loadingObject = Loader().m_LoadingRootObject->GetInstanceID();
            return ActiveBuildIndex() == c.target && Loader().GetState() == c.state;
        }));
        EXPECT_FALSE(Loader().m_LoadingRoot);
        EXPECT_FALSE(Loader().m_LoadingRootObject);
        const int settled = gFrame;
        for (int i = 0; i < 3; ++i)
            Step();
        std::vector<std::string> after;
        for (const Call& call : gCalls) {
            if (call.frame > settled)
                after.push_back(std::to_string(call.scene) + " " + call.what);
        }
        if (c.updatedScene < 0) {
            EXPECT_TRUE(after.empty()) << after.front();
            ASSERT_NE(0, loadingObject);
            EXPECT_EQ(nullptr, ::Object::IDToPointer(loadingObject)) << "the loading root went with the change";
        } else {
            EXPECT_EQ((std::vector<std::string>{"5 update", "5 late", "5 update", "5 late", "5 update", "5 late"}),
                      after);
            EXPECT_TRUE(CallsOf(3).empty());
        }
    }
}

TEST_F(SceneLoading, AnEnterWithoutCoroutineIsNoStepForTheLoadingRootAndStopsTheNewRootsEntry)
{
    Scenes scenes;
    scenes[3] = {true, 0, true, true};
    scenes[5].nullEnter = true;
    WriteScenes(scenes);
    StartIn(2);
    m_Driver->m_Request = 5;
    Step();
    const int loading = Step();
    EXPECT_TRUE(Has(loading, 3, "enter"));
    // No entry step: the loading root is updated from its first loading frame on.
    const int first = Step();
    EXPECT_TRUE(Has(first, 3, "update"));
    ASSERT_TRUE(StepUntil([&] { return Loader().GetState() == SceneLoader::kEntering; }));
    EXPECT_EQ(5, ActiveBuildIndex());
    // The new root's missing coroutine raises the null-reference error in every frame,
    // and the change never completes; the loading root goes on being updated. (The log
    // capture starts once the preload thread, which logs too, has nothing left to do.)
    ASSERT_TRUE(StepUntil([] { return GetPreloadManager().GetQueueSize() == 0; }));
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        const int frame = Step();
        EXPECT_TRUE(Has(frame, 3, "update")) << frame;
        EXPECT_EQ(SceneLoader::kEntering, Loader().GetState());
    }
    int raised = 0;
    for (const std::string& message : log.messages)
        raised += message.find("NullReferenceException") != std::string::npos ? 1 : 0;
    EXPECT_EQ(3, raised);
    EXPECT_EQ(-1, FirstFrame(5, "update"));
}

// A root whose entry changes scene (a stage's start scene handing over to play): the change
// it asked for runs through the loading scene to the new root, which is entered and then
// runs alone; the root that asked is neither updated nor kept as the current one.
TEST_F(SceneLoading, AnEntryThatChangesSceneHandsOverToTheNewRoot)
{
    Scenes scenes;
    scenes[2].enterSteps = 1;
    scenes[2].loadOnEnter = 5;
    scenes[3] = {true, 1, true};
    scenes[5].enterSteps = 1;
    WriteScenes(scenes);
    StartIn(2);
    EXPECT_EQ(5, ActiveBuildIndex());
    EXPECT_EQ(5, Loader().GetSceneIndex());
    EXPECT_EQ(2, Loader().GetPreviousSceneIndex());
    EXPECT_TRUE(Has(FirstFrame(2, "entered"), 2, "leave")) << "the asking root leaves as the change starts";
    EXPECT_EQ(-1, FirstFrame(2, "update"));
    EXPECT_LT(FirstFrame(2, "entered"), FirstFrame(3, "enter"));
    EXPECT_LT(FirstFrame(3, "enter"), FirstFrame(5, "enter"));
    ASSERT_NE(-1, FirstFrame(5, "entered"));
    EXPECT_FALSE(Loader().m_LoadingRoot);
    const int frame = Step();
    EXPECT_TRUE(Has(frame, 5, "update"));
    EXPECT_FALSE(Has(frame, 2, "update"));
}

} // namespace
} // namespace SceneLoaderTests
