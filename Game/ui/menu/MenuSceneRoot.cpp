#include "Game/ui/menu/MenuSceneRoot.h"

#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/save/SaveData.h"
#include "Game/ui/common/IScenePart.h"
#include "Game/ui/common/UIWindow.h"
#include "Game/ui/menu/ModeDisplay.h"
#include "Game/ui/menu/ModeSelectPanel.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/input/Input.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;
using VorlaEngine::EventSystems::EventSystem;

MenuSceneRoot::Statics& MenuSceneRoot::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void MenuSceneRoot::StaticConstructor()
{
    Ref<Array<int32_t>> cues = Array<int32_t>::New(2);
    cues[0] = 118;
    cues[1] = 156;
    static_cast<Statics*>(StaticClass()->m_StaticFields)->voiceCues = cues;
}

MenuSceneRoot::MenuSceneRoot()
    : farCameraPosition(0, 13.4172897f, 39.9900017f), nearCameraPosition(0, 0, -10), state(kFirstUpdate), timer(0),
      startBlocked(false)
{
}

Ref<System::Collections::IEnumerator> MenuSceneRoot::Enter()
{
    return Setup();
}

TarnicCoroutine MenuSceneRoot::Setup()
{
    Ref<VorlaEngine::Camera> camera =
        GameObject::FindGameObjectWithTag(tarnic_string_new(kCameraTag))->GetComponent<VorlaEngine::Camera>();
    camera->set_orthographic(false);
    camera->set_clearFlags(2);
    camera->set_nearClipPlane(0.01f);
    camera->set_farClipPlane(100);
    camera->set_fieldOfView(60);
    camera->set_backgroundColor(GameConfig::GetStatics().colorWhite);
    cameraTransform = camera->get_transform();
    cameraTransform->set_localPosition(Vector3(0, 0, -10));
    Ref<Array<Ref<VorlaEngine::Canvas>>> canvases = GetComponentsInChildren<VorlaEngine::Canvas>(false);
    for (int32_t i = 0; i < canvases->get_Length(); ++i)
        canvases[i]->set_worldCamera(camera);
    parts = GetComponentsInChildren<IScenePart>(true);
    for (int32_t i = 0; i < parts->get_Length(); ++i)
        parts[i]->Init();
    co_yield nullptr;

    eventSystem = GetComponent<EventSystem>();
    SetEventSystemEnabled(false);
    modeDisplay = GetComponentInChildren<ModeDisplay>(true);
    modeDisplay->MoveBack(true);
    timer = 0;
    VorlaEngine::Input::set_multiTouchEnabled(false);
    Ref<VorlaEngine::Object> prefab = VorlaEngine::Resources::Load(tarnic_string_new(UIWindow::kPrefabPath));
    Ref<VorlaEngine::Object> made = VorlaEngine::Object::Instantiate(prefab, get_transform());
    Ref<GameObject> instance = TarnicIsInst<GameObject>(made.Get());
    // Not a game object: the window stays unset and the next line raises the null error.
    window = instance ? instance->GetComponent<UIWindow>() : nullptr;
    window->Prepare(Ref<IWindowListener>(static_cast<IWindowListener*>(this)));
    Ref<VorlaEngine::Transform> windowTransform = window->get_transform();
    windowTransform->set_localScale(Vector3(kWindowScale, kWindowScale, kWindowScale));
    windowTransform->set_localPosition(Vector3(0, 0, 20));
    int32_t frames = 1;
    co_yield nullptr;

    while (frames <= 2) {
        ++frames;
        co_yield nullptr;
    }
}

void MenuSceneRoot::Update(float dt, float)
{
    Step(dt);
    startBlocked = false;
    for (int32_t i = 0; i < parts->get_Length(); ++i)
        parts[i]->Update(dt);
    window->Update(dt);
}

void MenuSceneRoot::Step(float dt)
{
    const Color white = GameConfig::GetStatics().colorWhite;
    switch (state) {
    case kFirstUpdate:
        // The three menu controllers start closed (a scene still without them skips them).
        for (int32_t i = kFirstController; i < kFirstController + kControllerCount && i < parts->get_Length(); ++i)
            parts[i]->Close(true);
        if (GameManager::GetPreviousSceneIndex() == kPlayScene) {
            state = kFlyingIn;
            GameManager::ChangeStateC(0, 0.0f);
        } else {
            cameraTransform->set_localPosition(nearCameraPosition);
            state = kFadingIn;
            GameManager::ChangeState(0, 0.0f, white.r, white.g, white.b, white.a);
            GameManager::ChangeStateC(0, kFadeInValue);
        }
        GameManager::PlayBgm(kMusicSheet, kMenuMusic);
        return;
    case kFadingIn:
        if (GameManager::GetStateResult())
            return;
        state = kIdle;
        Unlock();
        return;
    case kFlyingIn:
        timer += dt;
        if (timer < kFlightTime) {
            cameraTransform->set_localPosition(
                Easing::EvaluateVector3(kFlyInEasing, farCameraPosition, nearCameraPosition, timer));
            return;
        }
        cameraTransform->set_localPosition(nearCameraPosition);
        state = kIdle;
        Unlock();
        return;
    case kLeavingForPlay:
        timer += dt;
        if (!GameManager::IsVoicePlaying(-1) && timer > kVoiceDelay) {
            const int32_t mode = ModeSelectPanel::NormalizeMode(GameManager::GetSaveData()->playMode[0]);
            GameManager::PlayVoice(kEffectSheet, GetStatics().voiceCues[mode], 0);
        }
        if (timer < kFlightTime) {
            cameraTransform->set_localPosition(
                Easing::EvaluateVector3(kFlyOutEasing, nearCameraPosition, farCameraPosition, timer));
            return;
        }
        // The flight ends where it was going: the camera stays far while the screen fades.
        cameraTransform->set_localPosition(farCameraPosition);
        GameManager::ChangeState(1, 0.0f, white.r, white.g, white.b, white.a);
        state = kWaitingForPlay;
        return;
    case kWaitingForPlay:
        if (!GameManager::IsStateIdle())
            return;
        Game::InGame::InGameSystem::SetupRenderTexture();
        GameManager::LoadScene(kPlayScene);
        state = kDone;
        return;
    case kLeavingForEnding:
        if (!GameManager::IsStateIdle())
            return;
        GameManager::LoadScene(kEndingScene);
        state = kDone;
        return;
    default:
        return;
    }
}

void MenuSceneRoot::Unlock()
{
    Ref<Array<bool>> flags = GameManager::GetSaveData()->flags;
    if (flags[kAnsweredFlag] || !flags[kCompletedFlag]) {
        SetEventSystemEnabled(true);
        return;
    }
    // Completed and never asked: the question comes first, input waits for the answer.
    window->ShowMessage(kQuestionMessage, false);
}

void MenuSceneRoot::SetEventSystemEnabled(bool enabled)
{
    eventSystem->set_enabled(enabled);
}

void MenuSceneRoot::Leave()
{
    for (int32_t i = 0; i < parts->get_Length(); ++i)
        parts[i]->Exit();
    VorlaEngine::Input::set_multiTouchEnabled(true);
}

Ref<IScenePart> MenuSceneRoot::GetPart(int32_t index)
{
    return parts[index];
}

void MenuSceneRoot::StartGame()
{
    SetEventSystemEnabled(false);
    timer = 0;
    modeDisplay->MoveAway(false);
    Game::InGame::InGameSystem::GetStatics().introVoiceArmed = false;
    GameManager::PlaySound(kEffectSheet, kStartCue);
    GameManager::FadeOutBgm(kMusicFade);
    state = kLeavingForPlay;
}

void MenuSceneRoot::StartEnding()
{
    SetEventSystemEnabled(false);
    timer = 0;
    state = kLeavingForEnding;
}

void MenuSceneRoot::OnWindowButton(int32_t index)
{
    window->Close(false);
    SetEventSystemEnabled(true);
    Ref<SaveData> save = GameManager::GetSaveData();
    save->flags[kAnsweredFlag] = true;
    if (index == UIWindow::kDecide) {
        save->optionFlag1 = false;
        GameManager::PlaySound(kEffectSheet, kDecideCue);
    } else if (index == UIWindow::kCancel) {
        GameManager::PlaySound(kEffectSheet, kRefuseCue);
    }
    GameManager::Save();
}

} // namespace Game::UI

using Game::ISceneRoot;
using Game::UI::IWindowListener;
using Game::UI::MenuSceneRoot;

TARNIC_DEFINE_CLASS(Game::UI::MenuSceneRoot, "Game.UI", "MenuSceneRoot", [](TarnicClassBuilder& b) {
    typedef MenuSceneRoot C;
    typedef C::Statics S;
    TARNIC_IMPLEMENTS(b, C, ISceneRoot);
    TARNIC_IMPLEMENTS(b, C, IWindowListener);
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, voiceCues);
    b.StaticConstructor(&C::StaticConstructor);
    b.Field("farCameraPosition", &C::farCameraPosition, kTarnicFieldPrivate);
    b.Field("nearCameraPosition", &C::nearCameraPosition, kTarnicFieldPrivate);
    b.Field("eventSystem", &C::eventSystem, kTarnicFieldPrivate);
    b.Field("state", &C::state, kTarnicFieldPrivate);
    b.Field("parts", &C::parts, kTarnicFieldPrivate);
    b.Field("cameraTransform", &C::cameraTransform, kTarnicFieldPrivate);
    b.Field("timer", &C::timer, kTarnicFieldPrivate);
    b.Field("modeDisplay", &C::modeDisplay, kTarnicFieldPrivate);
    b.Field("window", &C::window, kTarnicFieldPrivate);
    b.Field("startBlocked", &C::startBlocked, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
    TARNIC_METHOD(b, C, GetPart);
    TARNIC_METHOD(b, C, IsStartBlocked);
    TARNIC_METHOD(b, C, SetStartBlocked);
    TARNIC_METHOD(b, C, StartGame);
    TARNIC_METHOD(b, C, StartEnding);
})
