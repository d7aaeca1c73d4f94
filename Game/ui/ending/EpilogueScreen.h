// Game.UI.EpilogueScreen: the epilogue scene's root, a picture story. A row of page objects
// 580 units apart sits under one parent; each page's steps bring its pictures in (sliding
// from a side while fading in) and type lines into one text box with voices of sheet 7.
// When a page is done the row slides one page left (kind 1) or the pictures fade out and the
// row jumps. After a three-frame set-up (the music starts and the screen fades in from white
// over 2 s) the screen waits (1), 0.5 s (2), runs the pages (3) and fades to white over 3 s
// (4) before the staff roll. The skip button opens the confirmation window; deciding stops
// the voices and ends at the next step. Set-up checks the data: pages beyond the page
// objects are dropped, a page without steps ends the story after the page before it, and a
// line the typewriter can not hold is cut, each with one error.
#pragma once

#include <cstdint>

#include "Game/framework/scenes/ISceneRoot.h"
#include "Game/ui/common/IWindowListener.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Camera;
class GameObject;
class RectTransform;
class Transform;
} // namespace VorlaEngine

namespace Game {
class TypewriterText;
}

namespace Game::UI {

class EpilogueData;
class PanelShader;
class Quote;
class UIWindow;

class EpilogueScreen : public VorlaEngine::ScriptBehaviour,
                       public virtual Game::ISceneRoot,
                       public virtual IWindowListener
{
    TARNIC_CLASS_WITH_CTORS(EpilogueScreen, VorlaEngine::ScriptBehaviour)

    // Screen states.
    static constexpr int32_t kDone = 0;
    static constexpr int32_t kFadeIn = 1;
    static constexpr int32_t kLead = 2;
    static constexpr int32_t kPages = 3;
    static constexpr int32_t kLeaving = 4;
    // Page states.
    static constexpr int32_t kPageStart = 1;
    static constexpr int32_t kStepStart = 2;
    static constexpr int32_t kStepRun = 3;
    static constexpr int32_t kStepWait = 4;
    static constexpr int32_t kPageChange = 5;
    static constexpr int32_t kPagesOver = 6;

    static constexpr float kPageSpacing = 580.0f;
    static constexpr float kLeadSeconds = 0.5f;
    static constexpr float kLeaveSeconds = 3.0f;
    static constexpr int32_t kCreditsScene = 11;
    static constexpr int32_t kMusicSheet = 1;
    static constexpr int32_t kMusicCue = 12;
    static constexpr int32_t kVoiceSheet = 7;
    static constexpr int32_t kSkipMessage = 0;
    static constexpr int32_t kDecideCue = 5;
    static constexpr int32_t kCancelCue = 247;
    // The longest line the typewriter holds.
    static constexpr int32_t kLongestText = 549;
    static constexpr const char* kCameraTag = "MainCamera";
    static constexpr const char* kWindowPrefab = "UI/Window";
    // Textures whose name holds this are the epilogue's own, unloaded on leaving.
    static constexpr const char* kEpilogueAssetName = "Epilogue";

    EpilogueScreen();

    Ref<System::Collections::IEnumerator> Enter() override;
    void Update(float deltaTime, float unscaledDeltaTime) override;
    void LateUpdate(float deltaTime, float unscaledDeltaTime) override;
    void Leave() override;
    void OnWindowButton(int32_t index) override;

    TarnicCoroutine Setup();
    void ResetPages();
    bool StepPage(float dt);
    void UnloadEpilogueAssets();
    int32_t GetState() const { return m_State; }
    int32_t GetPageState() const { return m_PageState; }
    int32_t GetPageIndex() const { return m_PageIndex; }

    // Stored fields, in order.
    Ref<EpilogueData> m_EpilogueJapanese;
    Ref<EpilogueData> m_EpilogueEnglish;
    Ref<VorlaEngine::Transform> m_PageParent;
    Ref<Array<Ref<VorlaEngine::GameObject>>> m_PageObjects;
    Ref<VorlaEngine::RectTransform> m_SkipButton;
    // Run-time state.
    Ref<EpilogueData> m_Data;
    int32_t m_Lead;
    float m_TypingInterval;
    int32_t m_State;
    float m_Elapsed;
    Ref<VorlaEngine::Camera> m_Camera;
    float m_PageTime;
    int32_t m_PageState;
    VorlaEngine::Color m_PartColor;
    int32_t m_PageIndex;
    int32_t m_QuoteIndex;
    int32_t m_PartIndex;
    Ref<Game::TypewriterText> m_Typewriter;
    Ref<Array<Ref<TarnicArray>>> m_PartGraphics;
    Ref<Array<Ref<TarnicArray>>> m_PartTransforms;
    Ref<Array<Ref<Array<VorlaEngine::Vector3>>>> m_PartPositions;
    float m_TextTimer;
    Ref<Quote> m_Quote;
    Ref<UIWindow> m_Window;
    VorlaEngine::Rect m_SkipRect;
    bool m_SkipArmed;
    Ref<Array<Ref<PanelShader>>> m_Decorations;
    // The number of pages the story runs (the checked data's).
    int32_t m_PageCount;
    bool m_TextStarted;

private:
    void CheckData();
    void ColorParts(int32_t page, VorlaEngine::Color color);
    int32_t PartCount(int32_t page);
};

} // namespace Game::UI
