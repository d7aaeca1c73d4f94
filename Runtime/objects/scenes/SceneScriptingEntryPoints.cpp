#include "Runtime/objects/scenes/SceneScriptingEntryPoints.h"

#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/player/loading/LoadSceneOperation.h"

int32_t SceneManagerGetActiveSceneHandle()
{
    RuntimeSceneManager* manager = GetSceneManager();
    Scene* scene = manager != nullptr ? manager->GetActiveScene() : nullptr;
    return scene != nullptr ? scene->GetHandle() : 0;
}

AsyncOperation* SceneManagerLoadSceneAsyncNameIndex(const char* name, int32_t buildIndex, bool additive,
                                                    bool mustCompleteNextFrame)
{
    RuntimeSceneManager* manager = GetSceneManager();
    SceneLoadRequest request;
    if (manager == nullptr || !RuntimeSceneManager::ResolveSceneToLoad(name, buildIndex, request))
        return nullptr;
    Scene* scene = nullptr;
    LoadSceneOperation* operation = manager->LoadSceneAsync(
        request.scenePath.c_str(), request.dataFile.c_str(), request.sharedAssetsPath.c_str(), SceneLoadToken{},
        request.buildIndex, additive ? kSceneLoadAdditive : kSceneLoadSingle, mustCompleteNextFrame, &scene);
    if (buildIndex == -1 && name != nullptr)
        scene->SetName(name);
    return operation;
}

bool SceneManagerUnloadSceneNameIndex(const char* name, int32_t buildIndex)
{
    RuntimeSceneManager* manager = GetSceneManager();
    if (manager == nullptr)
        return false;
    Scene* scene =
        name != nullptr && *name != '\0' ? manager->FindSceneByName(name) : manager->FindSceneByBuildIndex(buildIndex);
    return scene != nullptr && manager->UnloadScene(scene);
}

int32_t SceneGetBuildIndex(int32_t sceneHandle)
{
    RuntimeSceneManager* manager = GetSceneManager();
    Scene* scene = manager != nullptr ? manager->GetSceneByHandle(sceneHandle) : nullptr;
    return scene != nullptr ? scene->GetBuildIndex() : -1;
}
