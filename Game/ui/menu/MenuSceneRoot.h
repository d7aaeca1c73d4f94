// Game.UI.MenuSceneRoot: the menu scene's root, driven by the scene loader. Its set-up
// prepares the camera (tag "MainCamera") and the canvases, starts the parts (0 main menu,
// 1 frame corners, 2-4 the menu controllers), prepares the question window ("UI/Window")
// and turns multi-touch off until the scene is left. Then: from play (build index 4) the
// camera flies in over 1 s; otherwise the screen fades in from white. Input is unlocked,
// unless the game has been completed and the reset question was never answered: then the
// window asks it first. StartGame flies the camera out, fades to white and loads play
// (scene 4); StartEnding fades to the staff roll (scene 11). The step runs in Update;
// LateUpdate does nothing. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/scenes/ISceneRoot.h"
#include "Game/ui/common/IWindowListener.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Transform;
namespace EventSystems {
class EventSystem;
}
} // namespace VorlaEngine

namespace Game::UI {

class IScenePart;
class ModeDisplay;
class UIWindow;

class MenuSceneRoot : public VorlaEngine::ScriptBehaviour,
                      public virtual Game::ISceneRoot,
                      public virtual IWindowListener
{
    TARNIC_CLASS_WITH_CTORS(MenuSceneRoot, VorlaEngine::ScriptBehaviour)

    enum State : int32_t
    {
        kFirstUpdate = 0,
        kFadingIn = 1,
        kFlyingIn = 2,
        kIdle = 3,
        kLeavingForPlay = 4,
        kWaitingForPlay = 5,
        kLeavingForEnding = 6,
        kDone = 7,
    };
    static constexpr const char* kCameraTag = "MainCamera";
    static constexpr float kFlightTime = 1.0f;
    static constexpr float kVoiceDelay = 0.6f;
    static constexpr float kWindowScale = 0.0203292295f;
    static constexpr int32_t kFlyInEasing = 5;
    static constexpr int32_t kFlyOutEasing = 4;
    static constexpr int32_t kPlayScene = 4;
    static constexpr int32_t kEndingScene = 11;
    static constexpr int32_t kFirstController = 2;
    static constexpr int32_t kControllerCount = 3;
    // Progress flags: stage 5 cleared, the completion question answered.
    static constexpr int32_t kCompletedFlag = 5;
    static constexpr int32_t kAnsweredFlag = 6;
    static constexpr int32_t kQuestionMessage = 2;
    static constexpr int32_t kEffectSheet = 0;
    static constexpr int32_t kMusicSheet = 1;
    static constexpr int32_t kMenuMusic = 9;
    static constexpr int32_t kDecideCue = 5;
    static constexpr int32_t kRefuseCue = 247;
    static constexpr int32_t kStartCue = 266;
    static constexpr float kMusicFade = 1.0f;
    static constexpr float kFadeInValue = 0.5f;

    struct Statics
    {
        Ref<Array<int32_t>> voiceCues;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    MenuSceneRoot();

    Ref<System::Collections::IEnumerator> Enter() override;
    void Update(float deltaTime, float unscaledDeltaTime) override;
    void LateUpdate(float, float) override {}
    void Leave() override;
    void OnWindowButton(int32_t index) override;

    TarnicCoroutine Setup();
    Ref<IScenePart> GetPart(int32_t index);
    bool IsStartBlocked() const { return startBlocked; }
    void SetStartBlocked(bool value) { startBlocked = value; }
    void StartGame();
    void StartEnding();
    int32_t GetState() const { return state; }

    VorlaEngine::Vector3 farCameraPosition;
    VorlaEngine::Vector3 nearCameraPosition;
    Ref<VorlaEngine::EventSystems::EventSystem> eventSystem;
    int32_t state;
    Ref<Array<Ref<IScenePart>>> parts;
    Ref<VorlaEngine::Transform> cameraTransform;
    float timer;
    Ref<ModeDisplay> modeDisplay;
    Ref<UIWindow> window;
    bool startBlocked;

private:
    void Step(float deltaTime);
    void Unlock();
    void SetEventSystemEnabled(bool enabled);
};

} // namespace Game::UI
