#include "Runtime/objects/scenes/RuntimeSceneManager.h"

#include <cstring>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/collection/GenericSlowGarbageCollector.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/player/loading/LoadSceneOperation.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/player/loading/UnloadUnusedAssetsOperation.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/bundles/AssetBundleManager.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"
#include "Runtime/settings/BuildSettings.h"

namespace {

// Scene handles come from the run-time instance-id counter, so they never equal the id of
// a run-time object. The counter is only reachable through an object's id allocation.
class SceneHandleSource : public Object
{
public:
    SceneHandleSource() : Object(kMemLabelSceneManager) {}
};

int32_t AllocateSceneHandle()
{
    SceneHandleSource source;
    source.AllocateInstanceIDNoLock();
    const int32_t handle = source.GetInstanceID();
    source.Teardown();
    return handle;
}

int32_t HandleOf(const Scene* scene)
{
    return scene != nullptr ? scene->GetHandle() : 0;
}

// The scene events reach scripts through the scripting table; unset entries do nothing.
void ReportSceneLoaded(int sceneHandle, AwakeAfterLoadQueue&, int loadMode)
{
    if (GetScriptingHooks().sceneLoaded != nullptr)
        GetScriptingHooks().sceneLoaded(sceneHandle, loadMode);
}

void ReportSceneUnloaded(int sceneHandle)
{
    if (GetScriptingHooks().sceneUnloaded != nullptr)
        GetScriptingHooks().sceneUnloaded(sceneHandle);
}

void ReportActiveSceneChanged(int previousSceneHandle, int newSceneHandle)
{
    if (GetScriptingHooks().activeSceneChanged != nullptr)
        GetScriptingHooks().activeSceneChanged(previousSceneHandle, newSceneHandle);
}

// Root membership for the transform hierarchy.
Scene* DefaultSceneForRoot(bool loading)
{
    RuntimeSceneManager* manager = GetSceneManager();
    if (manager == nullptr)
        return nullptr;
    if (loading && manager->GetLoadingScene() != nullptr)
        return manager->GetLoadingScene();
    return manager->GetActiveScene();
}

void AddSceneRoot(Scene* scene, Transform* transform)
{
    if (scene != nullptr && transform != nullptr)
        scene->AddRoot(*transform);
}

void RemoveSceneRoot(Transform* transform)
{
    if (transform != nullptr)
        Scene::RemoveRoot(*transform);
}

// Unused-asset collection: the level managers of every scene are in use.
void MarkLevelManagers(GenericSlowGarbageCollector& collector)
{
    RuntimeSceneManager* manager = GetSceneManager();
    if (manager == nullptr)
        return;
    for (size_t i = 0; i < manager->GetSceneCount(); ++i) {
        const Scene* scene = manager->GetSceneAt(i);
        for (int index = 0; index < Scene::kLevelManagerCount; ++index)
            if (Object* levelManager = scene->GetLevelManager(index))
                MarkInstanceID(collector, levelManager->GetInstanceID());
    }
}

} // namespace

RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemLabelDynamicArray), m_ActiveScene(nullptr), m_LoadingScenes(kMemLabelDynamicArray),
      m_SurvivorIDs(kMemLabelDynamicArray)
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.onCollectUnusedAssets.Register(&MarkLevelManagers);
    callbacks.onSceneLoaded.Register(&ReportSceneLoaded);
    callbacks.onSceneUnloaded.Register(&ReportSceneUnloaded);
    callbacks.onActiveSceneChanged.Register(&ReportActiveSceneChanged);

    TransformSceneCallbacks sceneCallbacks;
    sceneCallbacks.getDefaultScene = &DefaultSceneForRoot;
    sceneCallbacks.addRoot = &AddSceneRoot;
    sceneCallbacks.removeRoot = &RemoveSceneRoot;
    SetTransformSceneCallbacks(sceneCallbacks);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    SetTransformSceneCallbacks(TransformSceneCallbacks());
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.onCollectUnusedAssets.Unregister(&MarkLevelManagers);
    callbacks.onSceneLoaded.Unregister(&ReportSceneLoaded);
    callbacks.onSceneUnloaded.Unregister(&ReportSceneUnloaded);
    callbacks.onActiveSceneChanged.Unregister(&ReportActiveSceneChanged);
    for (Scene* scene : m_Scenes)
        VorlaDelete(scene, kMemLabelSceneManager);
}

int RuntimeSceneManager::IndexOfScene(const Scene* scene) const
{
    for (size_t i = 0; i < m_Scenes.size(); ++i) {
        if (m_Scenes[i] == scene)
            return static_cast<int>(i);
    }
    return -1;
}

void RuntimeSceneManager::FreeScene(Scene* scene)
{
    const int index = IndexOfScene(scene);
    if (index >= 0)
        m_Scenes.erase(m_Scenes.begin() + index);
    for (size_t i = 0; i < m_LoadingScenes.size();) {
        if (m_LoadingScenes[i] == scene)
            m_LoadingScenes.erase(m_LoadingScenes.begin() + i);
        else
            ++i;
    }
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    VorlaDelete(scene, kMemLabelSceneManager);
}

Scene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (Scene* scene : m_Scenes) {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return nullptr;
}

bool RuntimeSceneManager::ResolveSceneToLoad(const char* name, int32_t buildIndex, SceneLoadRequest& out)
{
    out = SceneLoadRequest();
    const BuildSettings* settings = GetBuildSettingsIfAvailable();
    const int32_t sceneCount = settings != nullptr ? static_cast<int32_t>(settings->GetSceneCount()) : 0;
    if (buildIndex == -1) {
        // Scenes of loaded asset bundles are found by name before the build settings.
        AssetBundleManager* bundles = GetAssetBundleManager();
        PersistentManager* persistent = GetPersistentManagerPtr();
        const EngineString bundleScene =
            bundles != nullptr && name != nullptr ? bundles->GetScenePath(name) : EngineString();
        if (!bundleScene.empty() && persistent != nullptr && persistent->IsStreamLoaded(bundleScene.c_str())) {
            out.scenePath = bundleScene;
            out.dataFile = bundleScene;
            out.sharedAssetsPath = EngineString::Concat(bundleScene, ".sharedAssets");
            return true;
        }
        out.buildIndex = settings != nullptr ? settings->FindSceneIndex(name) : -1;
    } else {
        // Any other negative index is as unknown as one past the end.
        if (buildIndex < 0 || buildIndex >= sceneCount)
            return false;
        out.buildIndex = buildIndex;
    }
    if (settings != nullptr && out.buildIndex >= 0) {
        out.scenePath = settings->GetScenePath(out.buildIndex);
        out.dataFile = settings->GetSceneDataName(out.buildIndex);
    }
    if (out.scenePath.empty() && out.dataFile.empty()) {
        ErrorFormat("Scene '%s' (%d) couldn't be loaded because it has not been added to the build settings or the "
                    "AssetBundle has not been loaded.",
                    name != nullptr ? name : "", buildIndex);
        return false;
    }
    out.sharedAssetsPath = FormatString("sharedassets%d.assets", out.buildIndex);
    return true;
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const char* scenePath, const char* dataFile,
                                                        const char* sharedAssetsPath, const SceneLoadToken& token,
                                                        int32_t buildIndex, int32_t mode, bool mustCompleteNextFrame,
                                                        Scene** outScene)
{
    Scene* scene =
        VorlaNew<Scene>(kMemLabelSceneManager, AllocateSceneHandle(), scenePath, sharedAssetsPath, token, buildIndex);
    m_Scenes.push_back(scene);
    LoadSceneOperation* operation = new LoadSceneOperation(scene, dataFile, mode, mustCompleteNextFrame);
    scene->SetState(kSceneLoading);
    GetPreloadManager().AddToQueue(operation);
    // Single loads (and mode 3) unload the assets the replaced scenes leave unused; what
    // scripts still hold stays.
    if (mode == kSceneLoadSingle || mode == 3)
        UnloadUnusedAssetsOperation::Start(true)->Release();
    if (outScene != nullptr)
        *outScene = scene;
    return operation;
}

Scene* RuntimeSceneManager::LoadScene(const char* scenePath, const char* dataFile, const char* sharedAssetsPath,
                                      const SceneLoadToken& token, int32_t buildIndex, int32_t mode)
{
    Scene* scene = nullptr;
    LoadSceneOperation* operation =
        LoadSceneAsync(scenePath, dataFile, sharedAssetsPath, token, buildIndex, mode, true, &scene);
    GetPreloadManager().WaitForAllOperations();
    operation->Release();
    return scene;
}

Scene* RuntimeSceneManager::CreateEmptyScene()
{
    Scene* scene = VorlaNew<Scene>(kMemLabelSceneManager, AllocateSceneHandle(), "", "", SceneLoadToken{}, -1);
    m_Scenes.push_back(scene);
    AwakeAfterLoadQueue empty(kMemLabelTempAlloc);
    scene->FindLevelManagers(empty);
    scene->SetState(kSceneLoaded);
    return scene;
}

bool RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    return SetActiveScene(CreateEmptyScene());
}

bool RuntimeSceneManager::UnloadScene(Scene* scene)
{
    if (IndexOfScene(scene) < 0)
        return false;
    if (scene->GetState() == kSceneLoading)
        return false;
    if (scene->GetState() == kSceneLoaded) {
        bool otherLoaded = false;
        for (Scene* other : m_Scenes)
            otherLoaded = otherLoaded || (other != scene && other->GetState() == kSceneLoaded);
        if (!otherLoaded) {
            WarningFormat("Unloading the last scene %s(build index: %d), is not supported. Please use "
                          "SceneManager.LoadScene() to switch to another scene.",
                          scene->GetName().c_str(), scene->GetBuildIndex());
            return false;
        }
        if (m_ActiveScene == scene) {
            for (Scene* other : m_Scenes) {
                if (other != scene && other->GetState() == kSceneLoaded) {
                    SetActiveScene(other);
                    break;
                }
            }
        }
        scene->DestroyAllRoots();
        GetEngineCallbacks().onSceneUnloaded.Invoke(scene->GetHandle());
        scene->DestroyLevelManagers();
        scene->SetState(kSceneUnloaded);
    } else {
        // A scene that never finished loading still owns the managers made for it.
        scene->DestroyLevelManagers();
    }
    FreeScene(scene);
    return true;
}

void RuntimeSceneManager::UnloadAllScenesForSingleLoad()
{
    for (Scene* scene : m_Scenes) {
        if (scene->GetState() == kSceneLoaded)
            GetEngineCallbacks().onSceneUnloaded.Invoke(scene->GetHandle());
    }
    dynamic_array<Scene*> kept(kMemLabelDynamicArray);
    for (Scene* scene : m_Scenes) {
        if (scene->GetState() == kSceneLoading) {
            kept.push_back(scene);
            continue;
        }
        if (scene->GetState() == kSceneLoaded) {
            scene->DestroyLevelManagers();
            scene->DetachAllRoots();
        }
        VorlaDelete(scene, kMemLabelSceneManager);
    }
    m_Scenes.swap(kept);
    m_ActiveScene = nullptr;
}

bool RuntimeSceneManager::SetActiveScene(Scene* scene)
{
    if (scene == nullptr || scene->GetState() != kSceneLoaded || scene == m_ActiveScene)
        return false;
    ChangeActiveScene(scene);
    return true;
}

void RuntimeSceneManager::ChangeActiveScene(Scene* scene)
{
    Scene* previous = m_ActiveScene;
    m_ActiveScene = scene;
    scene->InstallLevelManagers();
    GetEngineCallbacks().onActiveSceneChanged.Invoke(HandleOf(previous), HandleOf(scene));
}

Scene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return GetLoadingScene();
}

void RuntimeSceneManager::PushLoadingScene(Scene* scene)
{
    m_LoadingScenes.push_back(scene);
}

void RuntimeSceneManager::PopLoadingScene()
{
    if (m_LoadingScenes.empty())
        return;
    Scene* scene = m_LoadingScenes.back();
    m_LoadingScenes.pop_back();
    scene->SetState(kSceneLoaded);
    if (m_ActiveScene == nullptr)
        ChangeActiveScene(scene);
}

Scene* RuntimeSceneManager::FindSceneByName(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const bool wholeName = strchr(name, '/') != nullptr;
    for (Scene* scene : m_Scenes) {
        const char* sceneName = scene->GetName().c_str();
        if (!wholeName) {
            if (const char* slash = strrchr(sceneName, '/'))
                sceneName = slash + 1;
        }
        if (StrICmp(sceneName, name) == 0)
            return scene;
    }
    return nullptr;
}

Scene* RuntimeSceneManager::FindSceneByBuildIndex(int32_t buildIndex) const
{
    for (Scene* scene : m_Scenes) {
        if (scene->GetBuildIndex() == buildIndex)
            return scene;
    }
    return nullptr;
}

bool RuntimeSceneManager::MergeScenes(Scene* source, Scene* destination)
{
    if (source == nullptr || destination == nullptr || source == destination)
        return false;
    destination->TakeRootsOf(*source);
    return UnloadScene(source);
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object* object)
{
    GameObject* target = nullptr;
    if (object != nullptr && IsDerivedFrom(object, GameObject::kClassID))
        target = static_cast<GameObject*>(object);
    else if (object != nullptr && IsDerivedFrom(object, Component::kClassID))
        target = static_cast<Component*>(object)->GetGameObjectPtr();
    Transform* transform = target != nullptr ? target->GetTransform() : nullptr;
    if (target == nullptr || (transform != nullptr && transform->GetParent() != nullptr)) {
        WarningString("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    m_SurvivorIDs.push_back(target->GetInstanceID());
    if (transform != nullptr)
        Scene::RemoveRoot(*transform);
    return true;
}

void RuntimeSceneManager::CollectSurvivorObjects(InstanceIDSet& out)
{
    out.clear();
    for (size_t i = 0; i < m_SurvivorIDs.size();) {
        Object* object = PPtrToObject(m_SurvivorIDs[i]);
        if (object == nullptr) {
            m_SurvivorIDs[i] = m_SurvivorIDs.back();
            m_SurvivorIDs.pop_back();
            continue;
        }
        CollectReferencedIDs(*object, out);
        ++i;
    }
}
