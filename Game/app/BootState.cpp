#include "Game/app/BootState.h"

#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/save/SaveData.h"
#include "Game/ui/common/UIWindow.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/input/Input.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace Game {

BootState::Statics& BootState::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void BootState::StaticConstructor()
{
    Ref<Array<int32_t>> cues = Array<int32_t>::New(4);
    cues[0] = 5;
    cues[1] = 6;
    cues[2] = 92;
    cues[3] = 93;
    static_cast<Statics*>(StaticClass()->m_StaticFields)->VoiceCues = cues;
}

BootState::BootState() : m_Step(0), m_Timer(kCoverWait), m_FirstScene(kFirstScene) {}

void BootState::Awake()
{
    VorlaEngine::Input::set_multiTouchEnabled(true);
}

Ref<System::Collections::IEnumerator> BootState::Enter()
{
    return Boot();
}

TarnicCoroutine BootState::Boot()
{
    const float splashStart = VorlaEngine::Time::get_realtimeSinceStartup();
    while (VorlaEngine::Application::get_isShowingSplashScreen()) {
        co_yield nullptr;
        if (VorlaEngine::Time::get_realtimeSinceStartup() - splashStart > kSplashWait)
            break;
    }
    VorlaEngine::Input::set_multiTouchEnabled(false);
    Ref<VorlaEngine::GameObject> prefab =
        VorlaEngine::Resources::Load<VorlaEngine::GameObject>(tarnic_string_new(kWindowPrefab));
    // A Data folder without the window (the sprite sample's boot) boots without it.
    if (prefab) {
        Ref<VorlaEngine::GameObject> copy =
            TarnicCast<VorlaEngine::GameObject>(VorlaEngine::Object::Instantiate(prefab, get_transform()).Get());
        m_Window = copy->GetComponent<UI::UIWindow>();
        if (m_Window)
            m_Window->Prepare(this);
    }
    GameManager::LoadSaveData();
    GameManager::ApplySoundSettings();
    co_yield nullptr;
    const VorlaEngine::Color white = GameConfig::GetStatics().colorWhite;
    GameManager::ChangeStateB(0, 0.5f, white.r, white.g, white.b, white.a);
    GameManager::SetStatusBarLayer(0);
}

bool BootState::Step(float deltaTime)
{
    switch (m_Step) {
    case 0:
        if (GameManager::GetStateResult())
            break;
        GameManager::LoadCueSheet(0);
        GameManager::LoadCueSheet(1);
        GameManager::PlayVoice(0, GetStatics().VoiceCues[GameManager::GetSaveData()->selection], 0);
        m_Step = 2;
        break;
    case 1:
        m_Step = 2;
        break;
    case 2:
        InGame::InGameSystem::Initialize();
        VorlaEngine::Shader::WarmupAllShaders();
        m_Timer = kCoverWait;
        m_Step = 3;
        break;
    case 3: {
        m_Timer -= deltaTime;
        if (m_Timer > 0.00001f)
            break;
        m_Step = 4;
        const VorlaEngine::Color black = GameConfig::GetStatics().colorBlack;
        GameManager::ChangeState(0, 0.5f, black.r, black.g, black.b, black.a);
        break;
    }
    case 4:
        if (GameManager::GetStateResult())
            break;
        GameManager::SetResolutionHeight(kResolutionHeight);
        m_Step = 5;
        GameManager::LoadScene(m_FirstScene);
        break;
    default:
        break;
    }
    if (!m_Window)
        return false;
    m_Window->Update(deltaTime);
    return m_Window->IsOpen();
}

void BootState::Update(float deltaTime, float)
{
    Step(deltaTime);
}

void BootState::LateUpdate(float, float) {}

void BootState::Leave()
{
    if (m_Window)
        m_Window->Close(true);
}

} // namespace Game

TARNIC_DEFINE_CLASS(Game::BootState, "Game", "BootState", [](TarnicClassBuilder& b) {
    typedef Game::BootState B;
    TARNIC_IMPLEMENTS(b, B, Game::ISceneRoot);
    TARNIC_IMPLEMENTS(b, B, Game::UI::IWindowListener);
    b.Statics<B::Statics>();
    TARNIC_STATIC_FIELD(b, B::Statics, VoiceCues);
    b.StaticConstructor(&B::StaticConstructor);
    b.Field("step", &B::m_Step, kTarnicFieldPrivate);
    b.Field("timer", &B::m_Timer, kTarnicFieldPrivate);
    b.Field("window", &B::m_Window, kTarnicFieldPrivate);
    b.Field("firstScene", &B::m_FirstScene);
    TARNIC_METHOD(b, B, Awake);
})
