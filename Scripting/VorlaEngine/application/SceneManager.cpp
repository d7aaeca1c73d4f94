#include "Scripting/VorlaEngine/application/SceneManager.h"

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine::SceneManagement {

int32_t Scene::get_buildIndex() const
{
    typedef int32_t (*Native)(int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.SceneManagement.Scene::GetBuildIndexInternal(System.Int32)")(m_Handle);
}

bool Scene::Equals(Ref<System::Object> other) const
{
    if (!other || other->GetClass() != StaticClass())
        return false;
    return TarnicUnbox<Scene>(other.Get()).m_Handle == m_Handle;
}

Scene SceneManager::GetActiveScene()
{
    Scene scene = {};
    typedef void (*Native)(Scene*);
    TARNIC_ICALL(Native, "VorlaEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene(VorlaEngine."
                         "SceneManagement.Scene&)")
    (&scene);
    return scene;
}

void SceneManager::LoadScene(int32_t sceneBuildIndex, LoadSceneMode mode)
{
    LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, mode == LoadSceneMode::Additive, true);
}

Ref<AsyncOperation> SceneManager::LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneMode mode)
{
    return LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, mode == LoadSceneMode::Additive, false);
}

bool SceneManager::UnloadScene(int32_t sceneBuildIndex)
{
    return UnloadSceneNameIndexInternal(System::String::get_Empty(), sceneBuildIndex);
}

Ref<AsyncOperation> SceneManager::LoadSceneAsyncNameIndexInternal(Ref<System::String> sceneName,
                                                                  int32_t sceneBuildIndex, bool isAdditive,
                                                                  bool mustCompleteNextFrame)
{
    typedef AsyncOperation* (*Native)(System::String*, int32_t, int32_t, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System."
                                "String,System.Int32,System.Boolean,System.Boolean)")(
        sceneName.Get(), sceneBuildIndex, isAdditive ? 1 : 0, mustCompleteNextFrame ? 1 : 0);
}

bool SceneManager::UnloadSceneNameIndexInternal(Ref<System::String> sceneName, int32_t sceneBuildIndex)
{
    typedef int32_t (*Native)(System::String*, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal(System."
                                "String,System.Int32)")(sceneName.Get(), sceneBuildIndex) != 0;
}

SceneManager::Statics& SceneManager::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void SceneManager::Internal_SceneLoaded(Scene scene, LoadSceneMode mode)
{
    Ref<SceneLoadedAction> handler = GetStatics().sceneLoaded;
    if (handler)
        handler->Invoke(scene, mode);
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    Ref<SceneUnloadedAction> handler = GetStatics().sceneUnloaded;
    if (handler)
        handler->Invoke(scene);
}

void SceneManager::Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene)
{
    Ref<ActiveSceneChangedAction> handler = GetStatics().activeSceneChanged;
    if (handler)
        handler->Invoke(previousActiveScene, newActiveScene);
}

} // namespace VorlaEngine::SceneManagement

using namespace VorlaEngine::SceneManagement;

TARNIC_DEFINE_ENUM(VorlaEngine::SceneManagement::LoadSceneMode, "VorlaEngine.SceneManagement", "LoadSceneMode",
                   TARNIC_ENUM_VALUE(VorlaEngine::SceneManagement::LoadSceneMode, Single),
                   TARNIC_ENUM_VALUE(VorlaEngine::SceneManagement::LoadSceneMode, Additive))
TARNIC_DEFINE_STRUCT(VorlaEngine::SceneManagement::Scene, "VorlaEngine.SceneManagement", "Scene",
                     [](TarnicClassBuilder& b) {
                         b.StructField("m_Handle", &Scene::m_Handle, kTarnicFieldPrivate);
                         TARNIC_METHOD(b, Scene, get_handle);
                         TARNIC_METHOD(b, Scene, get_buildIndex);
                         TARNIC_METHOD(b, Scene, GetHashCode);
                         TARNIC_METHOD(b, Scene, Equals);
                     })
#define VORLA_SCENE_DELEGATE(Type)                                                                                     \
    TARNIC_DEFINE_CLASS(SceneManager::Type, "VorlaEngine.SceneManagement", #Type, [](TarnicClassBuilder& b) {          \
        TarnicDelegateMembers<SceneManager::Type>(b);                                                                  \
        b.DeclaringClass(&SceneManager::StaticClass);                                                                  \
    })
VORLA_SCENE_DELEGATE(SceneLoadedAction)
VORLA_SCENE_DELEGATE(SceneUnloadedAction)
VORLA_SCENE_DELEGATE(ActiveSceneChangedAction)
#undef VORLA_SCENE_DELEGATE
TARNIC_DEFINE_CLASS(VorlaEngine::SceneManagement::SceneManager, "VorlaEngine.SceneManagement", "SceneManager",
                    [](TarnicClassBuilder& b) {
                        b.Statics<SceneManager::Statics>();
                        TARNIC_STATIC_FIELD(b, SceneManager::Statics, sceneLoaded, kTarnicFieldPrivate);
                        TARNIC_STATIC_FIELD(b, SceneManager::Statics, sceneUnloaded, kTarnicFieldPrivate);
                        TARNIC_STATIC_FIELD(b, SceneManager::Statics, activeSceneChanged, kTarnicFieldPrivate);
                        TARNIC_METHOD(b, SceneManager, GetActiveScene);
                        TARNIC_METHOD(b, SceneManager, LoadScene);
                        TARNIC_METHOD(b, SceneManager, LoadSceneAsync);
                        TARNIC_METHOD(b, SceneManager, UnloadScene);
                        TARNIC_METHOD(b, SceneManager, LoadSceneAsyncNameIndexInternal);
                        TARNIC_METHOD(b, SceneManager, UnloadSceneNameIndexInternal);
                        TARNIC_METHOD(b, SceneManager, Internal_SceneLoaded);
                        TARNIC_METHOD(b, SceneManager, Internal_SceneUnloaded);
                        TARNIC_METHOD(b, SceneManager, Internal_ActiveSceneChanged);
                    })
