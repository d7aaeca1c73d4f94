// Game.SceneLoader: scene changes through the loading scene. The current root is told to
// leave, the loading scene replaces everything at the next frame, its root runs its entry
// coroutine and updates while the target scene loads in the background, then the new root
// runs its entry coroutine, the loading root's object is destroyed and the new root is
// updated every frame. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/scenes/ISceneRoot.h"

namespace VorlaEngine {
class AsyncOperation;
class GameObject;
} // namespace VorlaEngine

namespace Game {

class SceneLoader final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(SceneLoader, System::Object)

    // The tag every scene's root object carries.
    static constexpr const char* kSceneRootTag = "SceneRoot";

    enum State : int32_t
    {
        kIdle = 0,
        kWaiting = 1,
        kLoading = 3,
        kEntering = 4,
        kRunning = 5,
    };

    // Starts loading (state 3) with nothing to wait for, so the first Update finds the
    // active scene's root.
    explicit SceneLoader(int32_t loadingSceneIndex);

    // A single-scene change to index through the loading scene.
    void LoadScene(int32_t index);
    // The engine adds the scene at the next frame; the loader's roots stay as they are.
    static void LoadSceneAdditive(int32_t index);
    static void UnloadScene(int32_t index);

    void Update(float deltaTime, float unscaledDeltaTime);
    void LateUpdate(float deltaTime, float unscaledDeltaTime);

    int32_t GetSceneIndex() { return m_SceneIndex; }
    int32_t GetPreviousSceneIndex() { return m_PreviousSceneIndex; }
    Ref<ISceneRoot> GetCurrentRoot() { return m_CurrentRoot; }
    int32_t GetState() { return m_State; }

    // The root component of the object tagged as scene root: false (root null) when there
    // is no such object, else whether the object has one.
    static bool FindRoot(Ref<ISceneRoot>& root);
    static bool FindLoadingRoot(Ref<VorlaEngine::GameObject>& object, Ref<ISceneRoot>& root);
    // Leave on the root found now, if any.
    static void LeaveCurrent();

    int32_t m_LoadingSceneIndex;
    int32_t m_SceneIndex;
    int32_t m_PreviousSceneIndex;
    int32_t m_State;
    Ref<VorlaEngine::AsyncOperation> m_LoadOperation;
    Ref<ISceneRoot> m_LoadingRoot;
    Ref<ISceneRoot> m_CurrentRoot;
    Ref<VorlaEngine::GameObject> m_LoadingRootObject;
    int32_t m_Delay;
    Ref<System::Collections::IEnumerator> m_EntryCoroutine;

private:
    void DropLoadingRoot();
};

} // namespace Game
