// Game.UI.TitleScreen: the title scene's root. Its two-frame set-up hides and colours the
// elements; then, at the fixed step, the entrance plays: the two entry rings swell (1), a
// line opens (2) and parts into two wipes while four lines sweep the screen and the
// backdrop turns from black to white (3), the logo slides up and whitens beside the two
// portraits in the player colours (4), the portraits fade, the labels and small circles
// come in (5), and the captions shimmer (6) until a finger is down: a sound, a fade to
// white (7) and the menu scene. A title call plays after state 3: from the boot one of four
// calls in turn (the save's counter), from another scene a return call and a second one
// 0.85 s of real time later. The step runs in Update; LateUpdate does nothing.
#pragma once

#include <cstdint>

#include "Game/framework/scenes/ISceneRoot.h"
#include "Game/ui/title/TitleTimers.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/rendering/Gradient.h"

namespace VorlaEngine {
class Camera;
class GameObject;
class Transform;
} // namespace VorlaEngine

namespace VorlaEngine::UI {
class Graphic;
class Text;
} // namespace VorlaEngine::UI

namespace Game::UI {

class ShimmerText;
class TitleLogoRing;
class TitleRingGlow;

class TitleScreen : public VorlaEngine::ScriptBehaviour, public virtual Game::ISceneRoot
{
    TARNIC_CLASS_WITH_CTORS(TitleScreen, VorlaEngine::ScriptBehaviour)

    // Screen states.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kRings = 1;
    static constexpr int32_t kLineOpen = 2;
    static constexpr int32_t kParting = 3;
    static constexpr int32_t kLogoIn = 4;
    static constexpr int32_t kLabelsIn = 5;
    static constexpr int32_t kWaiting = 6;
    static constexpr int32_t kLeaving = 7;
    // State lengths in seconds (whole 60 Hz frames).
    static constexpr float kLineOpenSeconds = 0.133336f;
    static constexpr float kPartingSeconds = 0.400008f;
    static constexpr float kLogoInSeconds = 0.4f;
    static constexpr float kLabelsInSeconds = 0.5f;
    static constexpr float kLetterSeconds = 0.0116669f;
    static constexpr float kRingDoneValue = 0.96f;
    static constexpr float kSecondCallDelay = 0.85f;
    // Sounds of sheet 0: the touch, the return call and its second call (voice channel 1).
    static constexpr int32_t kEffectSheet = 0;
    static constexpr int32_t kTouchCue = 103;
    static constexpr int32_t kReturnCue = 114;
    static constexpr int32_t kSecondCue = 152;
    static constexpr int32_t kCallCount = 4;
    static constexpr int32_t kMenuScene = 2;
    static constexpr float kLeaveFadeSeconds = 1.5f;
    // The status bar's sorting layer over the menu's screens.
    static constexpr uint32_t kLeaveStatusBarLayer = 0xCFEF4BCBu;
    static constexpr const char* kVersionPrefix = "Ver. ";
    static constexpr const char* kVersion = "1.0.0";
    static constexpr const char* kCameraTag = "MainCamera";
    static constexpr float kCameraDistance = 983.8049f;
    // Textures whose name holds this are the title's own, unloaded on leaving.
    static constexpr const char* kTitleAssetName = "Title";

    struct Statics
    {
        Ref<Array<int32_t>> titleCalls;
        Ref<Array<VorlaEngine::GradientColorKey>> glowColorKeys;
        Ref<Array<VorlaEngine::GradientAlphaKey>> glowAlphaKeys;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    TitleScreen();

    Ref<System::Collections::IEnumerator> Enter() override;
    void Update(float deltaTime, float unscaledDeltaTime) override;
    void LateUpdate(float deltaTime, float unscaledDeltaTime) override;
    void Leave() override;

    TarnicCoroutine Setup();
    void UpdateVoice(float unscaledDt);
    bool UpdateEntryRings(float dt);
    void UpdateMessageLines(float dt);
    void UnloadTitleAssets();
    int32_t GetState() const { return m_State; }

    // Stored fields, in order.
    VorlaEngine::Color m_PortraitStartColor;
    VorlaEngine::Color m_PortraitEndColor;
    Ref<VorlaEngine::UI::Graphic> m_Backdrop;
    Ref<VorlaEngine::UI::Text> m_VersionLabel;
    Ref<VorlaEngine::UI::Graphic> m_NoticeLabel;
    Ref<VorlaEngine::UI::Graphic> m_FirstPortrait;
    Ref<VorlaEngine::UI::Graphic> m_SecondPortrait;
    Ref<TitleLogoRing> m_LogoCircle;
    Ref<Array<Ref<TitleRingGlow>>> m_EntryRings;
    Ref<VorlaEngine::UI::Graphic> m_EntryCircle;
    Ref<VorlaEngine::UI::Graphic> m_EntryGlow;
    Ref<VorlaEngine::UI::Graphic> m_TopWipe;
    Ref<VorlaEngine::UI::Graphic> m_BottomWipe;
    Ref<VorlaEngine::UI::Graphic> m_LeftSweepLine;
    Ref<VorlaEngine::UI::Graphic> m_RightSweepLine;
    Ref<VorlaEngine::UI::Graphic> m_LeftThinLine;
    Ref<VorlaEngine::UI::Graphic> m_RightThinLine;
    Ref<VorlaEngine::UI::Graphic> m_SmallCircle0;
    Ref<VorlaEngine::UI::Graphic> m_SmallCircle1;
    Ref<VorlaEngine::UI::Graphic> m_Logo;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_MessageLines;
    Ref<Array<Ref<VorlaEngine::GameObject>>> m_MessageNodes;
    Ref<ShimmerText> m_TouchCaption;
    Ref<ShimmerText> m_AccessCaption;
    // Run-time state.
    int32_t m_State;
    float m_Elapsed;
    Ref<VorlaEngine::Camera> m_TitleCamera;
    int32_t m_VoiceState;
    float m_VoiceTimer;
    Ref<Array<TitlePopTimer>> m_PopTimers;
    Ref<Array<TitleLineTimer>> m_LineTimers;
    Ref<VorlaEngine::Gradient> m_GlowGradient;
    Ref<Array<Ref<TarnicArray>>> m_MessageGraphics;

private:
    void StepState(float dt);
    void StepParting();
    // One line's step; the time left over after an erased letter (0 when none).
    float StepLine(int32_t line, float dt);
    void EnterState(int32_t state);
    Ref<Array<Ref<VorlaEngine::UI::Graphic>>> MessageGraphics(int32_t node);
};

} // namespace Game::UI
