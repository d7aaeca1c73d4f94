#include "Runtime/player/loading/LoadSceneOperation.h"

#include <algorithm>

#include "Runtime/camera/QualitySettings.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/gameobject/GameObjectSearch.h"
#include "Runtime/objects/managers/PreloadData.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/loading/LoadAwakeMode.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/bundles/AssetBundleManager.h"
#include "Runtime/serialization/filesystem/FileSystem.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {
// The scene's PreloadData (local id 1 of its shared assets): its assets, with what they
// need from loaded asset bundles, ordered and loaded before the scene's own objects.
// Appends the ids to integrate; nothing when the scene has no PreloadData.
void PreloadSceneAssets(PersistentManager& manager, const char* sharedAssetsPath, dynamic_array<int32_t>& loaded)
{
    if (sharedAssetsPath == nullptr || sharedAssetsPath[0] == '\0' ||
        manager.PathAndLocalIDToClassID(sharedAssetsPath, 1) != PreloadData::kClassID)
        return;
    int32_t preloadID = manager.PathAndLocalIDToInstanceID(sharedAssetsPath, 1);
    manager.LoadObjects(&preloadID, 1, nullptr);
    Object* object = FindObjectThreadSafe(preloadID, true);
    if (object == nullptr || !IsDerivedFrom(object, PreloadData::kClassID))
        return;
    const PreloadData& preload = *static_cast<PreloadData*>(object);
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    preload.GetAssetInstanceIDs(ids);
    if (AssetBundleManager* bundles = GetAssetBundleManager())
        bundles->CollectPreloadData(nullptr, preload.m_Dependencies, kPreloadAllObjects, ids);
    if (!ids.empty())
        manager.LoadObjects(ids.data(), static_cast<int>(ids.size()), nullptr);
    loaded.push_back(preloadID);
    for (size_t i = 0; i < ids.size(); ++i)
        loaded.push_back(ids[i]);
}
} // namespace

LoadSceneOperation::LoadSceneOperation(Scene* scene, const char* dataPath, int32_t loadMode, bool mustCompleteNextFrame)
    : m_Scene(scene), m_DataPath(dataPath != nullptr ? dataPath : ""), m_LoadMode(loadMode),
      m_MustCompleteNextFrame(mustCompleteNextFrame), m_Integrated(false), m_Failed(false),
      m_InstanceIDs(kMemLabelSerialization)
{
}

LoadSceneOperation::~LoadSceneOperation() {}

void LoadSceneOperation::Perform()
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr) {
        ErrorFormat("Scene '%s' cannot be loaded without a persistent manager.", m_DataPath.c_str());
        return;
    }
    const char* path = m_DataPath.c_str();
    dynamic_array<int32_t> preloaded(kMemLabelTempAlloc);
    if (m_Scene != nullptr)
        PreloadSceneAssets(*manager, m_Scene->GetSharedAssetsPath().c_str(), preloaded);
    // One step for the other loading threads: the file's objects, its ids and the read.
    manager->Lock();
    dynamic_array<int64_t> localIDs(kMemLabelTempAlloc);
    dynamic_array<int32_t> classIDs(kMemLabelTempAlloc);
    manager->GetLocalIDsAndClassIDs(path, localIDs, classIDs);
    EngineString error = manager->GetLoadError(path);
    int result = 1;
    if (error.empty()) {
        m_InstanceIDs.resize(localIDs.size());
        result = manager->LoadWholeFile(path, localIDs.data(), m_InstanceIDs.data(), static_cast<int>(localIDs.size()),
                                        true, nullptr);
    }
    // A file that is there but could not be opened has had its reason reported by the
    // open (the first look at its load error); the generic text would only hide it.
    const bool reasonReported = result != 0 && FileExists(manager->ResolvePathAlias(path).c_str());
    manager->Unlock();
    if (result != 0)
        m_InstanceIDs.clear();
    // The preloaded objects are integrated with the scene's.
    for (size_t i = 0; i < preloaded.size(); ++i)
        m_InstanceIDs.push_back(preloaded[i]);
    if (result != 0) {
        m_Failed = true;
        // A missing file has no error text of its own.
        if (error.empty())
            ErrorFormat("Unknown error occurred while loading '%s'.", path);
        else if (!reasonReported || error.find("Unknown error") != 0)
            ErrorString(error.c_str());
    }
    SetProgress(0.9f);
}

bool LoadSceneOperation::IntegrateMainThread(float timeBudgetMs)
{
    (void)timeBudgetMs;
    if (m_Integrated)
        return true;
    m_Integrated = true;
    // A load without a scene only brings its objects in.
    RuntimeSceneManager* scenes = m_Scene != nullptr ? GetSceneManager() : nullptr;
    if (scenes != nullptr)
        scenes->PushLoadingScene(m_Scene);

    AwakeAfterLoadQueue queue(kMemLabelTempAlloc);
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager != nullptr && !m_InstanceIDs.empty()) {
        // Objects of a file wake in instance-id order within their bucket.
        std::sort(m_InstanceIDs.begin(), m_InstanceIDs.end());
        manager->ExtractIntoAwakeQueue(m_InstanceIDs.data(), static_cast<int>(m_InstanceIDs.size()), queue);
        queue.RegisterObjectsInInstanceIDMap();
    }
    if (scenes != nullptr) {
        m_Scene->FindLevelManagers(queue);
        GetEngineCallbacks().onSceneLoadedBeforeAwake.Invoke(m_Scene->GetHandle(), queue, m_LoadMode);
    }
    // Objects read from a file are repaired before they wake; the loaded roots join the
    // scene on top of the loading stack as they wake.
    queue.AwakeAfterLoadAllChecked(kAwakeFromLoad, true);

    if (scenes != nullptr && ReplacesLevel())
        DestroyPreviousScenes(*scenes);
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(kDelayedCallPhaseSceneLoad);
    // The loaded textures take the current level's texture limit and filtering.
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplyCurrentLevel();
    if (scenes != nullptr) {
        scenes->PopLoadingScene();
        GetEngineCallbacks().onSceneLoaded.Invoke(m_Scene->GetHandle(), queue, m_LoadMode);
    }
    queue.Clear();
    if (ReplacesLevel()) {
        if (TimeManager* time = GetTimeManagerPtr())
            time->DidLoadLevel();
        if (scenes != nullptr) {
            MessagePayload payload;
            payload.type = kMessageParameterInt;
            payload.intValue = m_Scene->GetBuildIndex();
            SendMessageToAllActiveGameObjects(kOnLevelWasLoaded, &payload);
        }
    }
    // Free temporaries of the frames before the load are not asked for again.
    if (RenderTexturePool* pool = GetRenderTexturePoolPtr())
        pool->GarbageCollect(0);
    return true;
}

void LoadSceneOperation::DestroyPreviousScenes(RuntimeSceneManager& scenes)
{
    InstanceIDSet survivors;
    scenes.CollectSurvivorObjects(survivors);
    const double start = GetRealClockSeconds();
    // The roots are listed first: destruction callbacks may destroy other roots.
    dynamic_array<int32_t> roots(kMemLabelTempAlloc);
    for (size_t i = 0; i < scenes.GetSceneCount(); ++i) {
        const Scene* scene = scenes.GetSceneAt(i);
        if (scene == m_Scene || scene->GetState() != kSceneLoaded)
            continue;
        for (Transform* root = scene->GetFirstRoot(); root != nullptr; root = scene->GetNextRoot(*root)) {
            if (GameObject* gameObject = root->GetGameObjectPtr())
                roots.push_back(gameObject->GetInstanceID());
        }
    }
    for (int32_t id : roots) {
        if (survivors.count(id) == 0)
            DestroyObjectImmediate(Object::IDToPointer(id));
    }
    PrintfConsole("UnloadTime: %f ms\n", (GetRealClockSeconds() - start) * 1000.0);
    scenes.UnloadAllScenesForSingleLoad();
}

void LoadSceneOperation::IntegrationComplete()
{
    // Messages reported once per load may be reported again for the next scene.
    ClearReportedOnceMessages();
    SetProgress(1.0f);
}
