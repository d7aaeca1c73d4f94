// Game.UI.CreditsScreen: the staff roll scene's root. After a two-frame set-up the screen
// fades in (1), starts the music (2), waits 0.5 s (3) and plays the rolls as pages (4): each
// fades in over 1.5 s, holds 6 s (9 s for kind 5) and fades out over 1.5 s, while the bars
// under the rows grow and shrink with it. A held finger plays the pages three times as fast
// unless the roll follows the epilogue, where each page plays its kind's voice or sounds
// once it has faded in. A tap on the skip button opens the confirmation window and pauses
// the game; deciding (or the roll's end) fades out and, after 1 s of real time (5), loads
// the title scene after the epilogue or the menu scene otherwise. Set-up checks the rolls:
// a roll without names is dropped and one of more than three names keeps its first three.
#pragma once

#include <cstdint>

#include "Game/framework/scenes/ISceneRoot.h"
#include "Game/ui/common/IWindowListener.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Camera;
class Font;
class RectTransform;
} // namespace VorlaEngine

namespace VorlaEngine::UI {
class Image;
class Text;
} // namespace VorlaEngine::UI

namespace Game {
class TextLetterSpacing;
class TypewriterText;
} // namespace Game

namespace Game::UI {

class CreditsData;
class PanelShader;
class Roll;
class UIWindow;

class CreditsScreen : public VorlaEngine::ScriptBehaviour,
                      public virtual Game::ISceneRoot,
                      public virtual IWindowListener
{
    TARNIC_CLASS_WITH_CTORS(CreditsScreen, VorlaEngine::ScriptBehaviour)

    // Screen states.
    static constexpr int32_t kDone = 0;
    static constexpr int32_t kFadeIn = 1;
    static constexpr int32_t kMusic = 2;
    static constexpr int32_t kLead = 3;
    static constexpr int32_t kPages = 4;
    static constexpr int32_t kLeaving = 5;
    // Page states.
    static constexpr int32_t kFill = 1;
    static constexpr int32_t kPageIn = 2;
    static constexpr int32_t kHold = 3;
    static constexpr int32_t kPageOut = 4;

    static constexpr int32_t kRows = 3;
    static constexpr float kPageFadeSeconds = 1.5f;
    static constexpr float kHoldSeconds = 6.0f;
    static constexpr float kLongHoldSeconds = 9.0f;
    static constexpr float kLeadSeconds = 0.5f;
    static constexpr float kLeaveSeconds = 1.0f;
    static constexpr float kEpilogueFadeDelay = 1.0f;
    static constexpr float kHeldSpeed = 3.0f;
    static constexpr float kBarMinimum = 0.00001f;
    static constexpr int32_t kTitleScene = 1;
    static constexpr int32_t kMenuScene = 2;
    static constexpr int32_t kEpilogueScene = 10;
    static constexpr int32_t kMusicSheet = 1;
    static constexpr int32_t kMusicCue = 10;
    static constexpr int32_t kVoiceSheet = 7;
    static constexpr int32_t kSkipMessage = 1;
    static constexpr int32_t kDecideCue = 5;
    static constexpr int32_t kCancelCue = 247;
    static constexpr uint32_t kStatusBarLayer = 0x6AD0AF09u;
    static constexpr const char* kCameraTag = "MainCamera";
    static constexpr const char* kWindowPrefab = "UI/Window";

    CreditsScreen();

    Ref<System::Collections::IEnumerator> Enter() override;
    void Update(float deltaTime, float unscaledDeltaTime) override;
    void LateUpdate(float deltaTime, float unscaledDeltaTime) override;
    void Leave() override;
    void OnWindowButton(int32_t index) override;

    TarnicCoroutine Setup();
    void ResetPage();
    bool StepPage(float dt);
    int32_t GetState() const { return m_State; }
    int32_t GetPageState() const { return m_PageState; }

    // Stored fields, in order.
    Ref<CreditsData> m_CreditsJapanese;
    Ref<CreditsData> m_CreditsEnglish;
    Ref<VorlaEngine::Font> m_FontJapanese;
    Ref<VorlaEngine::Font> m_FontEnglish;
    Ref<VorlaEngine::UI::Text> m_RoleText;
    Ref<Array<Ref<VorlaEngine::UI::Text>>> m_NameTexts;
    Ref<Array<Ref<VorlaEngine::UI::Text>>> m_EnglishNameTexts;
    Ref<VorlaEngine::UI::Image> m_Icon;
    Ref<VorlaEngine::RectTransform> m_SkipButton;
    Ref<Array<Ref<VorlaEngine::RectTransform>>> m_Bars;
    // Run-time state.
    int32_t m_State;
    float m_Elapsed;
    bool m_AfterEpilogue;
    Ref<VorlaEngine::Camera> m_Camera;
    Ref<UIWindow> m_Window;
    VorlaEngine::Rect m_SkipRect;
    bool m_SkipArmed;
    Ref<Array<VorlaEngine::Vector2>> m_BarSizes;
    Ref<Game::TypewriterText> m_Typewriter;
    Ref<Array<Ref<Roll>>> m_Rolls;
    Ref<Array<Ref<PanelShader>>> m_Decorations;
    Ref<Array<Ref<Game::TextLetterSpacing>>> m_SpacingEffects;
    int32_t m_PageState;
    float m_PageTime;
    float m_HoldTime;
    int32_t m_RollIndex;
    bool m_NewRoll;
    int32_t m_RowIndex;
    int32_t m_RowsShown;
    VorlaEngine::Color m_PageColor;
    float m_PageAlpha;

private:
    // The rolls fit to show: rolls without names dropped, the rest cut to three names.
    static Ref<Array<Ref<Roll>>> CheckedRolls(Ref<CreditsData> data);
    void EndRoll();
    void PlayKind(int32_t kind);
    void ShowPage(float alpha);
};

} // namespace Game::UI
