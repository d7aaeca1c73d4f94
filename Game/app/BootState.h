// Game.BootState: the first scene's root. Its entry coroutine waits for the engine's splash
// (at most 5 s), prepares the boot window (hidden), loads the save data and applies its sound settings,
// then reveals the screen; its steps load the first two cue sheets and play a boot voice,
// ready the in-game system, warm up every shader, wait 1.5 s of game time, cover the screen
// in black, cap the rendering height and change to its first scene (1, the title).
#pragma once

#include <cstdint>

#include "Game/framework/scenes/ISceneRoot.h"
#include "Game/ui/common/IWindowListener.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game {

namespace UI {
class UIWindow;
}

class BootState : public VorlaEngine::ScriptBehaviour, public virtual ISceneRoot, public virtual UI::IWindowListener
{
    TARNIC_CLASS_WITH_CTORS(BootState, VorlaEngine::ScriptBehaviour)

    static constexpr const char* kWindowPrefab = "UI/BootWindow";
    // The longest the boot waits for the engine's splash, in real seconds.
    static constexpr float kSplashWait = 5.0f;
    static constexpr float kCoverWait = 1.5f;
    static constexpr int32_t kFirstScene = 1;
    static constexpr int32_t kResolutionHeight = 1280;

    struct Statics
    {
        // The boot voice per save-data selection (cues of sheet 0).
        Ref<Array<int32_t>> VoiceCues;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    BootState();

    void Awake();
    Ref<System::Collections::IEnumerator> Enter() override;
    void Update(float deltaTime, float unscaledDeltaTime) override;
    void LateUpdate(float deltaTime, float unscaledDeltaTime) override;
    void Leave() override;
    // The boot window stays hidden and offers no choice.
    void OnWindowButton(int32_t) override {}

    TarnicCoroutine Boot();
    // The step, then the window's update; whether the window is open.
    bool Step(float deltaTime);

    int32_t m_Step;
    float m_Timer;
    Ref<UI::UIWindow> m_Window;
    // The scene the boot changes to (the title; a stage start scene in a -stage build).
    int32_t m_FirstScene;
};

} // namespace Game
