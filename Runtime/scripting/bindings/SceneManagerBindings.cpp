// Internal calls of VorlaEngine.SceneManagement.SceneManager and Scene.
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/scenes/SceneScriptingEntryPoints.h"
#include "Runtime/scripting/bindings/AsyncOperationHandle.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

void SceneManager_INTERNAL_CALL_GetActiveScene(int32_t* scene)
{
    *scene = SceneManagerGetActiveSceneHandle();
}

// Null when the scene cannot be resolved (the scene manager has said why).
ScriptingObjectPtr SceneManager_LoadSceneAsyncNameIndexInternal(ScriptingStringPtr name, int32_t buildIndex,
                                                                int32_t additive, int32_t mustCompleteNextFrame)
{
    const EngineString sceneName = ManagedStringToUtf8(name);
    return NewManagedAsyncOperation(SceneManagerLoadSceneAsyncNameIndex(
        sceneName.c_str(), buildIndex, ManagedBoolean(additive), ManagedBoolean(mustCompleteNextFrame)));
}

int32_t SceneManager_UnloadSceneNameIndexInternal(ScriptingStringPtr name, int32_t buildIndex)
{
    const EngineString sceneName = ManagedStringToUtf8(name);
    return SceneManagerUnloadSceneNameIndex(sceneName.c_str(), buildIndex) ? 1 : 0;
}

int32_t Scene_GetBuildIndexInternal(int32_t sceneHandle)
{
    return SceneGetBuildIndex(sceneHandle);
}

} // namespace

void RegisterSceneManagerBindings()
{
    RegisterBinding("VorlaEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene",
                    &SceneManager_INTERNAL_CALL_GetActiveScene);
    RegisterBinding("VorlaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
                    &SceneManager_LoadSceneAsyncNameIndexInternal);
    RegisterBinding("VorlaEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal",
                    &SceneManager_UnloadSceneNameIndexInternal);
    RegisterBinding("VorlaEngine.SceneManagement.Scene::GetBuildIndexInternal", &Scene_GetBuildIndexInternal);
}
