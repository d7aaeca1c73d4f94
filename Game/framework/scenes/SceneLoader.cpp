#include "Game/framework/scenes/SceneLoader.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/collections/TarnicEnumerable.h"
#include "Scripting/VorlaEngine/application/SceneManager.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace Game {

using VorlaEngine::GameObject;
using VorlaEngine::SceneManagement::LoadSceneMode;
using VorlaEngine::SceneManagement::SceneManager;

SceneLoader::SceneLoader(int32_t loadingSceneIndex)
{
    m_LoadingSceneIndex = loadingSceneIndex;
    m_SceneIndex = SceneManager::GetActiveScene().get_buildIndex();
    m_State = kLoading;
}

void SceneLoader::LoadScene(int32_t index)
{
    m_PreviousSceneIndex = m_SceneIndex;
    m_SceneIndex = index;
    m_Delay = 1;
    if (m_CurrentRoot)
        m_CurrentRoot->Leave();
    SceneManager::LoadScene(m_LoadingSceneIndex, LoadSceneMode::Single);
    m_State = kWaiting;
}

void SceneLoader::LoadSceneAdditive(int32_t index)
{
    SceneManager::LoadScene(index, LoadSceneMode::Additive);
}

void SceneLoader::UnloadScene(int32_t index)
{
    SceneManager::UnloadSceneNameIndexInternal(System::String::get_Empty(), index);
}

void SceneLoader::DropLoadingRoot()
{
    if (!m_LoadingRoot)
        return;
    VorlaEngine::Object::Destroy(m_LoadingRootObject);
    m_LoadingRootObject = nullptr;
    m_LoadingRoot = nullptr;
}

void SceneLoader::Update(float deltaTime, float unscaledDeltaTime)
{
    switch (m_State) {
    case kWaiting:
        // One frame passes first: the one in which the loading scene becomes active.
        if (m_Delay - 1 >= 0) {
            m_Delay = m_Delay - 1;
            return;
        }
        if (FindLoadingRoot(m_LoadingRootObject, m_LoadingRoot))
            m_EntryCoroutine = m_LoadingRoot->Enter();
        m_LoadOperation = SceneManager::LoadSceneAsync(m_SceneIndex, LoadSceneMode::Single);
        m_State = kLoading;
        return;
    case kLoading:
        if (m_EntryCoroutine && m_EntryCoroutine->MoveNext())
            return;
        m_EntryCoroutine = nullptr;
        if (m_LoadingRoot)
            m_LoadingRoot->Update(deltaTime, unscaledDeltaTime);
        if (m_LoadOperation && !m_LoadOperation->get_isDone())
            return;
        m_LoadOperation = nullptr;
        if (FindRoot(m_CurrentRoot)) {
            m_EntryCoroutine = m_CurrentRoot->Enter();
            m_State = kEntering;
        } else {
            // Idle until the next change updates nothing, the loading root included: it
            // goes as it would at the end of a completed change.
            DropLoadingRoot();
            m_State = kIdle;
        }
        return;
    case kEntering:
        if (m_LoadingRoot)
            m_LoadingRoot->Update(deltaTime, unscaledDeltaTime);
        // A root whose Enter gave null raises the null-reference error here, every frame.
        if (m_EntryCoroutine->MoveNext() && m_State == kEntering)
            return;
        m_EntryCoroutine = nullptr;
        DropLoadingRoot();
        // An entry that asked for another scene (a stage's start handing over to play) left
        // the change it started in its state: this root never runs.
        if (m_State == kEntering)
            m_State = kRunning;
        return;
    case kRunning:
        m_CurrentRoot->Update(deltaTime, unscaledDeltaTime);
        return;
    default:
        return;
    }
}

void SceneLoader::LateUpdate(float deltaTime, float unscaledDeltaTime)
{
    if (m_State == kRunning)
        m_CurrentRoot->LateUpdate(deltaTime, unscaledDeltaTime);
    if (m_LoadingRoot)
        m_LoadingRoot->LateUpdate(deltaTime, unscaledDeltaTime);
}

bool SceneLoader::FindRoot(Ref<ISceneRoot>& root)
{
    Ref<GameObject> object;
    return FindLoadingRoot(object, root);
}

bool SceneLoader::FindLoadingRoot(Ref<GameObject>& object, Ref<ISceneRoot>& root)
{
    object = GameObject::FindGameObjectWithTag(tarnic_string_new(kSceneRootTag));
    if (VorlaEngine::Object::op_Equality(object, nullptr)) {
        root = nullptr;
        return false;
    }
    root = object->GetComponent<ISceneRoot>();
    return static_cast<bool>(root);
}

void SceneLoader::LeaveCurrent()
{
    Ref<ISceneRoot> root;
    if (FindRoot(root))
        root->Leave();
}

} // namespace Game

using Game::ISceneRoot;
using Game::SceneLoader;

TARNIC_DEFINE_INTERFACE(Game::ISceneRoot, "Game", "ISceneRoot", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, ISceneRoot, Enter);
    TARNIC_VIRTUAL_METHOD(b, ISceneRoot, Update);
    TARNIC_VIRTUAL_METHOD(b, ISceneRoot, LateUpdate);
    TARNIC_VIRTUAL_METHOD(b, ISceneRoot, Leave);
})
TARNIC_DEFINE_CLASS(Game::SceneLoader, "Game", "SceneLoader", [](TarnicClassBuilder& b) {
    b.Field("loadingSceneIndex", &SceneLoader::m_LoadingSceneIndex, kTarnicFieldPrivate);
    b.Field("sceneIndex", &SceneLoader::m_SceneIndex, kTarnicFieldPrivate);
    b.Field("previousSceneIndex", &SceneLoader::m_PreviousSceneIndex, kTarnicFieldPrivate);
    b.Field("state", &SceneLoader::m_State, kTarnicFieldPrivate);
    b.Field("loadOperation", &SceneLoader::m_LoadOperation, kTarnicFieldPrivate);
    b.Field("loadingRoot", &SceneLoader::m_LoadingRoot, kTarnicFieldPrivate);
    b.Field("currentRoot", &SceneLoader::m_CurrentRoot, kTarnicFieldPrivate);
    b.Field("loadingRootObject", &SceneLoader::m_LoadingRootObject, kTarnicFieldPrivate);
    b.Field("delay", &SceneLoader::m_Delay, kTarnicFieldPrivate);
    b.Field("entryCoroutine", &SceneLoader::m_EntryCoroutine, kTarnicFieldPrivate);
    TARNIC_METHOD(b, SceneLoader, LoadScene);
    TARNIC_METHOD(b, SceneLoader, LoadSceneAdditive);
    TARNIC_METHOD(b, SceneLoader, UnloadScene);
    TARNIC_METHOD(b, SceneLoader, Update);
    TARNIC_METHOD(b, SceneLoader, LateUpdate);
    TARNIC_METHOD(b, SceneLoader, GetSceneIndex);
    TARNIC_METHOD(b, SceneLoader, GetPreviousSceneIndex);
    TARNIC_METHOD(b, SceneLoader, GetCurrentRoot);
    TARNIC_METHOD(b, SceneLoader, LeaveCurrent);
})
