#include "Game/app/GameMain.h"

#include "Game/app/GameManager.h"
#include "Game/framework/core/HxUtility.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/text/Font.h"

namespace Game {

using VorlaEngine::Camera;
using VorlaEngine::GameObject;

GameMain::Statics& GameMain::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

GameMain::GameMain() : m_TargetFrameRate(kDefaultFrameRate) {}

void GameMain::Awake()
{
    if (++GetStatics().InstanceCount > 1) {
        VorlaEngine::Object::DestroyImmediate(get_gameObject());
        return;
    }
    VorlaEngine::Object::DontDestroyOnLoad(get_gameObject());
    VorlaEngine::Application::set_targetFrameRate(m_TargetFrameRate);
    VorlaEngine::Screen::set_sleepTimeout(-1);
}

void GameMain::Start()
{
    HxLib::HxUtility::BindParticleHooks();
    // Clears to black beneath every other camera and draws nothing itself.
    Ref<Camera> camera = get_gameObject()->AddComponent<Camera>();
    camera->set_backgroundColor(VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    camera->set_clearFlags(2);
    camera->set_cullingMask(0);
    camera->set_renderingPath(0);
    camera->set_orthographic(false);
    camera->set_rect(VorlaEngine::Rect(0.0f, 0.0f, 1.0f, 1.0f));
    camera->set_depth(-100.0f);
    camera->set_eventMask(0);
    Ref<VorlaEngine::Object> root = VorlaEngine::Object::Instantiate(m_RootPrefab);
    VorlaEngine::Object::DontDestroyOnLoad(root);
    set_useGUILayout(false);
    m_BootRenderers = GetComponentsInChildren<VorlaEngine::Renderer>(true);
    m_Manager = TarnicNew<GameManager>();
    m_Manager->Initialize(this, m_JapaneseFont, m_NonJapaneseFont);
    StartCoroutine(HideBootObjects());
}

TarnicCoroutine GameMain::HideBootObjects()
{
    co_yield nullptr;
    for (int32_t i = 0; i < m_BootRenderers->get_Length(); ++i)
        m_BootRenderers[i]->get_gameObject()->SetActive(false);
}

void GameMain::Update()
{
    if (m_Manager)
        m_Manager->UpdateFrame();
}

void GameMain::LateUpdate()
{
    if (m_Manager)
        m_Manager->LateUpdateFrame();
}

void GameMain::OnApplicationPause(bool paused)
{
    if (!m_Manager)
        return;
    if (paused)
        m_Manager->OnApplicationPause();
    else
        m_Manager->OnApplicationResume();
}

void GameMain::OnDestroy()
{
    if (--GetStatics().InstanceCount >= 1)
        return;
    if (m_Manager) {
        m_Manager->Shutdown();
        m_Manager = nullptr;
    }
}

} // namespace Game

TARNIC_DEFINE_CLASS(Game::GameMain, "Game", "GameMain", [](TarnicClassBuilder& b) {
    typedef Game::GameMain M;
    b.Statics<M::Statics>();
    TARNIC_STATIC_FIELD(b, M::Statics, InstanceCount);
    b.Field("targetFrameRate", &M::m_TargetFrameRate);
    b.Field("rootPrefab", &M::m_RootPrefab);
    b.Field("japaneseFont", &M::m_JapaneseFont);
    b.Field("nonJapaneseFont", &M::m_NonJapaneseFont);
    b.Field("manager", &M::m_Manager, kTarnicFieldPrivate);
    b.Field("bootRenderers", &M::m_BootRenderers, kTarnicFieldPrivate);
    TARNIC_METHOD(b, M, Awake);
    TARNIC_METHOD(b, M, Start);
    TARNIC_METHOD(b, M, Update);
    TARNIC_METHOD(b, M, LateUpdate);
    TARNIC_METHOD(b, M, OnApplicationPause);
    TARNIC_METHOD(b, M, OnDestroy);
})
