// The runtime scene manager. One instance exists from engine start-up to shut-down
// (GetSceneManager). It keeps the scenes that are loaded or loading, the active one, the
// stack of scenes whose load is being integrated and the objects that survive single
// loads; it starts scene loads on the preload manager and reports scene events through
// the engine callback lists. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/scenes/Scene.h"
#include "Runtime/objects/scenes/SceneLoadMode.h"
#include "Runtime/objects/transfer/IDCollectorFunctor.h"

class LoadSceneOperation;
class Object;

struct SceneLoadRequest
{
    EngineString scenePath;
    EngineString dataFile;
    EngineString sharedAssetsPath;
    int32_t buildIndex = -1;
};

class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    virtual Scene* GetSceneByHandle(int32_t handle) const;
    // Moves the roots of source behind those of destination, then unloads source; the
    // result is that of the unload.
    virtual bool MergeScenes(Scene* source, Scene* destination);

    // By name (build index -1) or by build index. Unknown scenes give false: an index past
    // the build settings silently, anything else with the build-settings error.
    static bool ResolveSceneToLoad(const char* name, int32_t buildIndex, SceneLoadRequest& out);
    // A new scene in state loading and its queued load operation (the caller's reference).
    LoadSceneOperation* LoadSceneAsync(const char* scenePath, const char* dataFile, const char* sharedAssetsPath,
                                       const SceneLoadToken& token, int32_t buildIndex, int32_t mode,
                                       bool mustCompleteNextFrame, Scene** outScene);
    // Loads and integrates at once.
    Scene* LoadScene(const char* scenePath, const char* dataFile, const char* sharedAssetsPath,
                     const SceneLoadToken& token, int32_t buildIndex, int32_t mode);

    // A loaded scene without a file, with its four managers.
    Scene* CreateEmptyScene();
    bool CreateAndActivateEmptyScene();

    // False for unknown and loading scenes, and (with a warning) for the last loaded one.
    bool UnloadScene(Scene* scene);
    // Single loads: the loaded scenes leave (their roots are detached, the caller deals
    // with the objects); loading scenes stay; no scene is active afterwards.
    void UnloadAllScenesForSingleLoad();

    bool SetActiveScene(Scene* scene);
    // The active scene, else the scene being integrated, else null.
    Scene* GetActiveScene() const;
    void PushLoadingScene(Scene* scene);
    // The top scene is loaded and leaves the stack; it becomes active when none is.
    void PopLoadingScene();
    Scene* GetLoadingScene() const { return m_LoadingScenes.empty() ? nullptr : m_LoadingScenes.back(); }

    // A name without '/' is compared with the last component of each scene's name, one
    // with '/' with the whole name, ignoring ASCII case; the first match wins.
    Scene* FindSceneByName(const char* name) const;
    Scene* FindSceneByBuildIndex(int32_t buildIndex) const;
    size_t GetSceneCount() const { return m_Scenes.size(); }
    Scene* GetSceneAt(size_t index) const { return m_Scenes[index]; }

    // Marks a root GameObject (or the GameObject of a component on one) to survive single
    // loads; it leaves its scene.
    bool DontDestroyOnLoad(Object* object);
    // The surviving objects and all they hold (components, children); ids that no longer
    // resolve leave the survivor list.
    void CollectSurvivorObjects(InstanceIDSet& out);
    const dynamic_array<int32_t>& GetSurvivorIDs() const { return m_SurvivorIDs; }
    void ClearSurvivorObjects() { m_SurvivorIDs.clear(); }

private:
    int IndexOfScene(const Scene* scene) const;
    void FreeScene(Scene* scene);
    void ChangeActiveScene(Scene* scene);

    dynamic_array<Scene*> m_Scenes;
    Scene* m_ActiveScene;
    dynamic_array<Scene*> m_LoadingScenes;
    dynamic_array<int32_t> m_SurvivorIDs;
};
