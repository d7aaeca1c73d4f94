#include "Game/app/GameManager.h"

#include <mutex>

#include "Game/InGame/hud/StatusBar.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameMain.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/scenes/SceneLoader.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/states/StateMachine.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/input/Input.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/text/Font.h"

namespace Game {

namespace {

// Guards the pending save record between the pool thread that read it and the main thread.
std::mutex gPendingSaveLock;

} // namespace

GameManager::Statics& GameManager::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void GameManager::StaticConstructor()
{
    Statics& statics = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    statics.SystemLanguage = kLanguageUnread;
    statics.StartMillisecond = 0;
    statics.SaveLoadedHandler =
        TarnicNewStaticDelegate<FileStore::Callback, &GameManager::OnSaveDataLoaded>(StaticClass());
}

GameManager::GameManager() : m_TouchPosition(0.0f, 0.0f, 0.0f) {}

GameManager& GameManager::Instance()
{
    return *GetStatics().instance;
}

void GameManager::Initialize(Ref<GameMain> boot, Ref<VorlaEngine::Font> japaneseFont,
                             Ref<VorlaEngine::Font> nonJapaneseFont)
{
    Statics& statics = GetStatics();
    statics.instance = this;
    statics.japaneseFont = japaneseFont;
    statics.nonJapaneseFont = nonJapaneseFont;
    Ref<DeviceInfo> device = TarnicNew<DeviceInfo>();
    boot->StartCoroutine(device->StartUp(boot));
    statics.saveData = TarnicNew<SaveData>();
    statics.saveData->GetFilePath();
    statics.SystemLanguage = VorlaEngine::Application::get_systemLanguage();
    statics.StartMillisecond = System::DateTime::get_Now().get_Millisecond();
    m_FileStore = TarnicNew<FileStore>();
    m_States = TarnicNew<StateMachine>(boot->get_transform(), GameConfig::GetStatics().stateNames);
    m_Time = TarnicNew<TimeController>();
    m_Scenes = TarnicNew<SceneLoader>(kLoadingScene);
    Ref<VorlaEngine::GameObject> barPrefab =
        VorlaEngine::Resources::Load<VorlaEngine::GameObject>(tarnic_string_new(kStatusBarPrefab));
    Ref<VorlaEngine::GameObject> bar =
        TarnicCast<VorlaEngine::GameObject>(VorlaEngine::Object::Instantiate(barPrefab).Get());
    VorlaEngine::Object::DontDestroyOnLoad(bar);
    m_StatusBar = bar->GetComponent<StatusBar>();
    m_StatusBar->Init();
    m_Sound = TarnicNew<SoundService>();
    m_Sound->Init(8, 8, 3);
    const VorlaEngine::Color white = GameConfig::GetStatics().colorWhite;
    m_States->ChangeState(0, 0.0f, white.r, white.g, white.b, white.a);
    m_Ready = true;
    VorlaEngine::Debug::Log(tarnic_string_new(kStartedMessage));
}

int32_t GameManager::NextTouchFlags(int32_t previous, int32_t touchCount)
{
    if (touchCount >= 1) {
        const int32_t g = (previous & kTouchDown) ? (previous & ~kTouchBegan) : (previous | kTouchBegan);
        if (touchCount == 1)
            return (g & ~kTouchMulti) | kTouchDown;
        return g | kTouchDown | kTouchMulti;
    }
    if (previous & kTouchDown)
        return (previous | kTouchReleased) & ~(kTouchDown | kTouchBegan);
    return previous & ~(kTouchDown | kTouchBegan | kTouchReleased);
}

float GameManager::TouchScale(float width, float height)
{
    return width / height < 0.5625f ? kVirtualWidth / width : kVirtualHeight / height;
}

void GameManager::UpdateFrame()
{
    ApplyPendingSave();
    if (m_FixedStep) {
        m_FrameTime = kFixedFrameTime;
        m_ScaledFrameTime = m_Time->Update(kFixedFrameTime) * kFixedFrameTime;
    } else {
        m_FrameTime = VorlaEngine::Time::get_unscaledDeltaTime();
        m_Time->Update(m_FrameTime);
        m_ScaledFrameTime = VorlaEngine::Time::get_deltaTime();
    }
    const VorlaEngine::Vector2 screen = DeviceInfo::GetScreenSize();
    const int32_t touches = VorlaEngine::Input::get_touchCount();
    m_TouchFlags = NextTouchFlags(m_TouchFlags, touches);
    if (touches >= 1) {
        const VorlaEngine::Vector2 pixel = VorlaEngine::Input::GetTouch(0).get_position();
        const float k = TouchScale(screen.x, screen.y);
        m_TouchPosition =
            VorlaEngine::Vector3((pixel.x - screen.x * 0.5f) * k, (pixel.y - screen.y * 0.5f) * k, 0.0f);
    }
    m_Sound->Update(m_FrameTime);
    m_States->Update(m_FrameTime);
    m_StatusBar->Tick(m_FrameTime);
    m_Scenes->Update(m_ScaledFrameTime, m_FrameTime);
}

void GameManager::LateUpdateFrame()
{
    m_Scenes->LateUpdate(m_ScaledFrameTime, m_FrameTime);
}

void GameManager::OnApplicationPause()
{
    if (!m_Ready)
        return;
    if (!m_Time->IsPaused())
        m_Sound->Pause();
    Ref<SaveData> save = GetStatics().saveData;
    if (save && save->settingsChanged)
        m_FileStore->Save(save, nullptr, false);
    if (Ref<PauseHandler> handler = GetStatics().ApplicationPaused)
        handler->Invoke();
}

void GameManager::OnApplicationResume()
{
    if (!m_Ready)
        return;
    m_StatusBar->Refresh();
    if (!m_Time->IsPaused())
        m_Sound->Resume();
    if (Ref<PauseHandler> handler = GetStatics().ApplicationResumed)
        handler->Invoke();
}

void GameManager::Shutdown()
{
    m_Sound->Finalize();
}

void GameManager::Terminate()
{
    m_FileStore->Save(GetStatics().saveData, nullptr, false);
    SceneLoader::LeaveCurrent();
    InGame::InGameSystem::Shutdown();
}

void GameManager::OnSaveDataLoaded(int32_t code, FileStore::Request request)
{
    if (code != FileStore::kRead)
        return;
    if (request.async) {
        // The pool thread hands the record over; the next frame applies it.
        std::lock_guard<std::mutex> lock(gPendingSaveLock);
        Statics& statics = GetStatics();
        statics.pendingSave = request.item ? dynamic_cast<System::Object*>(request.item.Get()) : nullptr;
        statics.hasPendingSave = true;
        return;
    }
    // Only a save record replaces the current one.
    Ref<SaveData> loaded = request.item ? dynamic_cast<SaveData*>(request.item.Get()) : nullptr;
    if (!loaded)
        return;
    GetStatics().saveData = loaded;
    loaded->GetFilePath();
}

bool GameManager::HasPendingSave()
{
    std::lock_guard<std::mutex> lock(gPendingSaveLock);
    return GetStatics().hasPendingSave;
}

void GameManager::ApplyPendingSave()
{
    Ref<System::Object> pending;
    {
        std::lock_guard<std::mutex> lock(gPendingSaveLock);
        Statics& statics = GetStatics();
        if (!statics.hasPendingSave)
            return;
        pending = statics.pendingSave;
        statics.pendingSave = nullptr;
        statics.hasPendingSave = false;
    }
    Ref<SaveData> loaded = pending ? dynamic_cast<SaveData*>(pending.Get()) : nullptr;
    if (!loaded)
        return;
    GetStatics().saveData = loaded;
    loaded->GetFilePath();
}

void GameManager::add_ApplicationPaused(Ref<System::Delegate> handler)
{
    Statics& statics = GetStatics();
    statics.ApplicationPaused = TarnicDelegateCombine<PauseHandler>(statics.ApplicationPaused, handler);
}

void GameManager::remove_ApplicationPaused(Ref<System::Delegate> handler)
{
    Statics& statics = GetStatics();
    statics.ApplicationPaused = TarnicDelegateRemove<PauseHandler>(statics.ApplicationPaused, handler);
}

void GameManager::add_ApplicationResumed(Ref<System::Delegate> handler)
{
    Statics& statics = GetStatics();
    statics.ApplicationResumed = TarnicDelegateCombine<PauseHandler>(statics.ApplicationResumed, handler);
}

void GameManager::remove_ApplicationResumed(Ref<System::Delegate> handler)
{
    Statics& statics = GetStatics();
    statics.ApplicationResumed = TarnicDelegateRemove<PauseHandler>(statics.ApplicationResumed, handler);
}

} // namespace Game

TARNIC_DEFINE_CLASS(Game::GameManager::PauseHandler, "Game", "PauseHandler", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&Game::GameManager::StaticClass);
    TarnicDelegateMembers<Game::GameManager::PauseHandler>(b);
})

TARNIC_DEFINE_CLASS(Game::GameManager, "Game", "GameManager", [](TarnicClassBuilder& b) {
    typedef Game::GameManager M;
    typedef Game::GameManager::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, instance);
    TARNIC_STATIC_FIELD(b, S, SystemLanguage);
    TARNIC_STATIC_FIELD(b, S, StartMillisecond);
    TARNIC_STATIC_FIELD(b, S, SaveLoadedHandler);
    TARNIC_STATIC_FIELD(b, S, ApplicationPaused);
    TARNIC_STATIC_FIELD(b, S, ApplicationResumed);
    TARNIC_STATIC_FIELD(b, S, saveData);
    TARNIC_STATIC_FIELD(b, S, japaneseFont);
    TARNIC_STATIC_FIELD(b, S, nonJapaneseFont);
    TARNIC_STATIC_FIELD(b, S, pendingSave);
    TARNIC_STATIC_FIELD(b, S, hasPendingSave);
    b.StaticConstructor(&M::StaticConstructor);
    b.Field("fileStore", &M::m_FileStore, kTarnicFieldPrivate);
    b.Field("sound", &M::m_Sound, kTarnicFieldPrivate);
    b.Field("stateMachine", &M::m_States, kTarnicFieldPrivate);
    b.Field("timeController", &M::m_Time, kTarnicFieldPrivate);
    b.Field("sceneLoader", &M::m_Scenes, kTarnicFieldPrivate);
    b.Field("fixedStep", &M::m_FixedStep, kTarnicFieldPrivate);
    b.Field("statusBar", &M::m_StatusBar, kTarnicFieldPrivate);
    b.Field("scaledFrameTime", &M::m_ScaledFrameTime, kTarnicFieldPrivate);
    b.Field("frameTime", &M::m_FrameTime, kTarnicFieldPrivate);
    b.Field("touchFlags", &M::m_TouchFlags, kTarnicFieldPrivate);
    b.Field("touchPosition", &M::m_TouchPosition, kTarnicFieldPrivate);
    b.Field("ready", &M::m_Ready, kTarnicFieldPrivate);
})
