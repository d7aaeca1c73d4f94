// Game.InGame.PauseMenu: display-pool row 2, shown while a stage is paused. It dims the
// field, shows its main page and lets the player resume (a 3-2-1 countdown follows), retry
// the stage, open the settings page (with the options panel over it) or quit to the title
// through the confirmation window. The HUD removes it on resume or retry; it ends itself
// after its closing fade.
//
// Its three pages are the objects in `pageObjects` (0 main, 1 settings, 2 options panel):
// each page's touch buttons are the active ITouchButtons under it, and its menu page is the
// IScenePart on it. A page without a menu page (one not built yet) is logged once and
// treated as always ready; its buttons still work. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Game/ui/common/IPanelRoot.h"
#include "Game/ui/common/IWindowListener.h"
#include "Platform/tarnic/TarnicArray.h"

namespace VorlaEngine {
class Camera;
class GameObject;
class ScriptBehaviour;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game::UI {
class IScenePart;
class ITouchButton;
class UIWindow;
} // namespace Game::UI

namespace Game::InGame {

class FillTint;

class PauseMenu final : public Actor, public virtual Game::UI::IWindowListener, public virtual Game::UI::IPanelRoot
{
    TARNIC_CLASS_WITH_CTORS(PauseMenu, Actor)

    static constexpr int32_t kPageCount = 3;
    static constexpr int32_t kMainPage = 0;
    static constexpr int32_t kSettingsPage = 1;
    static constexpr int32_t kOptionsPage = 2;
    static constexpr int32_t kNoPage = 3;
    static constexpr float kFadeTime = 0.14f;
    static constexpr float kOverlayAlpha = 0.7f;
    static constexpr int32_t kQuitMessage = 3;
    static constexpr int32_t kCountdownRow = 6;
    static constexpr int32_t kDecideCue = 5;
    static constexpr int32_t kCancelCue = 247;
    // The window's canvas, above the menu's sprites (sorting orders 40-42 in its prefab).
    static constexpr int32_t kWindowSortingOrder = 100;

    enum State : int32_t
    {
        kOpening = 0,
        kIdle = 1,
        kSwitching = 2,
        kOptionsOpening = 3,
        kOptionsOpen = 4,
        kOptionsClosing = 5,
        kClosing = 6,
        kConfirming = 7,
        kQuitting = 8,
    };
    enum MainButton : int32_t
    {
        kResume = 0,
        kRetry = 1,
        kSettings = 2,
        kQuit = 5,
    };
    static constexpr int32_t kBackButton = 3;

    PauseMenu();

    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t order) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t index, float dt) override;

    bool IsBusy() const { return state != kIdle && state != kOptionsOpen; }
    void ShowPage(int32_t page, int32_t option);
    void Close();
    void OnMainButton(int32_t index);
    void OnOptionButton(int32_t index);
    void OnConfirm(int32_t answer);
    // The window's answer: 0 cancel, 1 decide.
    void OnWindowButton(int32_t index) override { OnConfirm(index); }
    // The options panel's view of the menu: between pages, its back to the settings list,
    // the camera its canvas draws with (the composite camera, as the menu's sprites), and
    // its note that the settings may have changed.
    bool IsSwitching() override { return IsBusy(); }
    void SwitchPanel(int32_t page) override { ShowPage(page, 0); }
    Ref<VorlaEngine::Camera> GetCanvasCamera() override;
    void MarkSettingsChanged() override { settingsChanged = true; }

    int32_t get_State() const { return state; }
    int32_t get_CurrentPage() const { return currentPage; }
    int32_t get_Selected() const { return selected; }
    bool get_RetryRequested() const { return retryRequested; }
    Ref<Game::UI::UIWindow> get_Window() { return window; }

    // Serialized: the three page objects and the field's dimming overlay.
    Ref<Array<Ref<VorlaEngine::GameObject>>> pageObjects;
    Ref<VorlaEngine::SpriteRenderer> overlay;

    Ref<Array<Ref<VorlaEngine::ScriptBehaviour>>> pages;
    // Per page, its touch buttons.
    Ref<Array<Ref<Array<Ref<VorlaEngine::ScriptBehaviour>>>>> pageButtons;
    Ref<Array<Ref<FillTint>>> faders;
    Ref<Game::UI::UIWindow> window;
    int32_t state;
    float fadeTimer;
    int32_t selected;
    int32_t currentPage;
    int32_t requestedPage;
    bool settingsChanged;
    bool retryRequested;
    // Pages without a menu page, already logged.
    bool missingLogged;

private:
    void MakeWindow();
    void SortOverPlay();
    void RaiseWindow(Ref<VorlaEngine::GameObject> copy);
    Game::UI::IScenePart* Page(int32_t page);
    bool PageBusy(int32_t page);
    void OpenPage(int32_t page, int32_t option);
    void HidePage(int32_t page);
    void ShowPageObject(int32_t page, bool shown);
    void ClosePage(int32_t page, bool animated);
    Game::UI::ITouchButton* Button(int32_t page, int32_t index);
    int32_t ButtonCount(int32_t page);
    void HandleTouch();
    void SetFaders(float value);
    void SetOverlay(float alpha);
    void Fade(float dt, float from, float to);
};

} // namespace Game::InGame
