// VorlaEngine.SceneManagement: Scene (a loaded scene's handle), LoadSceneMode and the
// SceneManager's loads, unloads and the events the engine raises by name.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/YieldInstructions.h"

namespace VorlaEngine::SceneManagement {

enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};

struct Scene
{
    TARNIC_STRUCT(Scene)
    int32_t get_handle() const { return m_Handle; }
    int32_t get_buildIndex() const;
    int32_t GetHashCode() const { return m_Handle; }
    // True for a boxed Scene with the same handle.
    bool Equals(Ref<System::Object> other) const;

    int32_t m_Handle; // 0: no scene
};

class SceneManager final : public System::Object
{
    TARNIC_CLASS(SceneManager, System::Object)

    class SceneLoadedAction final : public System::DelegateOf<void(Scene, LoadSceneMode)>
    {
        TARNIC_DELEGATE(SceneLoadedAction, void(Scene, LoadSceneMode))
    };
    class SceneUnloadedAction final : public System::DelegateOf<void(Scene)>
    {
        TARNIC_DELEGATE(SceneUnloadedAction, void(Scene))
    };
    class ActiveSceneChangedAction final : public System::DelegateOf<void(Scene, Scene)>
    {
        TARNIC_DELEGATE(ActiveSceneChangedAction, void(Scene, Scene))
    };
    struct Statics
    {
        Ref<SceneLoadedAction> sceneLoaded;
        Ref<SceneUnloadedAction> sceneUnloaded;
        Ref<ActiveSceneChangedAction> activeSceneChanged;
    };

    static Scene GetActiveScene();
    static void LoadScene(int32_t sceneBuildIndex, LoadSceneMode mode);
    static Ref<AsyncOperation> LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneMode mode);
    static bool UnloadScene(int32_t sceneBuildIndex);
    static Ref<AsyncOperation> LoadSceneAsyncNameIndexInternal(Ref<System::String> sceneName, int32_t sceneBuildIndex,
                                                               bool isAdditive, bool mustCompleteNextFrame);
    static bool UnloadSceneNameIndexInternal(Ref<System::String> sceneName, int32_t sceneBuildIndex);

    // Called by the engine by name.
    static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene);

    static Statics& GetStatics();
};

} // namespace VorlaEngine::SceneManagement

TARNIC_ENUM(VorlaEngine::SceneManagement::LoadSceneMode)
