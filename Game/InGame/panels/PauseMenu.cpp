#include "Game/InGame/panels/PauseMenu.h"

#include <algorithm>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/panels/RendererTints.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Game/framework/math/Easing.h"
#include "Game/ui/common/IScenePart.h"
#include "Game/ui/common/ITouchButton.h"
#include "Game/ui/common/UIWindow.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::InGame {

using Game::UI::IScenePart;
using Game::UI::ITouchButton;
using VorlaEngine::ScriptBehaviour;

namespace {

constexpr int32_t kSheet = 0;
constexpr int32_t kAllChannels = -1;

InGameControl* MenuControl()
{
    return InGameSystem::GetStatics().control.Get();
}

} // namespace

PauseMenu::PauseMenu()
    : state(kIdle), fadeTimer(0), selected(-1), currentPage(kNoPage), requestedPage(kNoPage), settingsChanged(false),
      retryRequested(false), missingLogged(false)
{
}

void PauseMenu::OnInit()
{
    m_UseWorldPosition = false;
    pages = Array<Ref<ScriptBehaviour>>::New(kPageCount);
    pageButtons = Array<Ref<Array<Ref<ScriptBehaviour>>>>::New(kPageCount);
    for (int32_t page = 0; page < kPageCount; ++page) {
        pageButtons[page] = Array<Ref<ScriptBehaviour>>::New(0);
        Ref<VorlaEngine::GameObject> object =
            pageObjects && page < pageObjects->get_Length() ? pageObjects[page] : Ref<VorlaEngine::GameObject>();
        if (!object)
            continue;
        Ref<Array<Ref<ScriptBehaviour>>> own = object->GetComponents<ScriptBehaviour>();
        for (int32_t i = 0; i < own->get_Length() && !pages[page]; ++i) {
            if (dynamic_cast<IScenePart*>(own[i].Get()))
                pages[page] = own[i];
        }
        if (IScenePart* part = Page(page))
            part->Init();
        Ref<Array<Ref<ScriptBehaviour>>> under = object->GetComponentsInChildren<ScriptBehaviour>(false);
        int32_t count = 0;
        for (int32_t i = 0; i < under->get_Length(); ++i)
            count += dynamic_cast<ITouchButton*>(under[i].Get()) != nullptr ? 1 : 0;
        Ref<Array<Ref<ScriptBehaviour>>> buttons = Array<Ref<ScriptBehaviour>>::New(count);
        int32_t j = 0;
        for (int32_t i = 0; i < under->get_Length(); ++i) {
            if (ITouchButton* button = dynamic_cast<ITouchButton*>(under[i].Get())) {
                buttons[j] = under[i];
                button->SetIndex(j++);
            }
        }
        pageButtons[page] = buttons;
    }
    faders = GetComponentsInChildren<FillTint>(true);
    for (int32_t i = 0; i < faders->get_Length(); ++i)
        faders[i]->Init();
    for (int32_t page = 0; page < kPageCount; ++page)
        HidePage(page);
    MakeWindow();
    SortOverPlay();
}

void PauseMenu::MakeWindow()
{
    Ref<VorlaEngine::GameObject> prefab = VorlaEngine::Resources::Load<VorlaEngine::GameObject>(
        tarnic_string_new(Game::UI::UIWindow::kConfirmPrefabPath));
    if (!prefab) {
        VorlaEngine::Debug::LogError(tarnic_string_new("PauseMenu: the window prefab \"UI/ConfirmWindow\" is missing; "
                                                       "quit asks nothing"));
        return;
    }
    Ref<VorlaEngine::GameObject> copy =
        TarnicCast<VorlaEngine::GameObject>(VorlaEngine::Object::Instantiate(prefab, get_transform()).Get());
    if (copy)
        RaiseWindow(copy);
    window = copy ? copy->GetComponentInChildren<Game::UI::UIWindow>(true) : nullptr;
    if (window)
        window->Prepare(Ref<Game::UI::IWindowListener>(this));
}

// The menu, its pages and its window draw in the status bar's play sorting layer, over the
// field's bullets, items and screen effects that share the menu's camera; the status bar
// itself moves over it while the game is paused.
void PauseMenu::SortOverPlay()
{
    Ref<Array<Ref<VorlaEngine::Renderer>>> renderers = GetComponentsInChildren<VorlaEngine::Renderer>(true);
    for (int32_t i = 0; i < renderers->get_Length(); ++i)
        renderers[i]->set_sortingLayerID(InGameControl::kStatusBarPlayLayer);
    Ref<Array<Ref<VorlaEngine::Canvas>>> canvases = GetComponentsInChildren<VorlaEngine::Canvas>(true);
    for (int32_t i = 0; i < canvases->get_Length(); ++i)
        canvases[i]->set_sortingLayerID(InGameControl::kStatusBarPlayLayer);
}

// The window draws with the menu's camera and over the menu's artwork: its canvas and every
// renderer under it (the frame's corner quads sort just above the canvas) rise together, so
// the corners keep their place over the frame.
void PauseMenu::RaiseWindow(Ref<VorlaEngine::GameObject> copy)
{
    const int32_t layer = get_gameObject()->get_layer();
    Ref<Array<Ref<VorlaEngine::Transform>>> parts = copy->GetComponentsInChildren<VorlaEngine::Transform>(true);
    for (int32_t i = 0; i < parts->get_Length(); ++i)
        parts[i]->get_gameObject()->set_layer(layer);
    Ref<VorlaEngine::Canvas> canvas = copy->GetComponentInChildren<VorlaEngine::Canvas>(true);
    if (!canvas)
        return;
    const int32_t raise = kWindowSortingOrder - canvas->get_sortingOrder();
    canvas->set_sortingOrder(kWindowSortingOrder);
    Ref<Array<Ref<VorlaEngine::Renderer>>> renderers = copy->GetComponentsInChildren<VorlaEngine::Renderer>(true);
    for (int32_t i = 0; i < renderers->get_Length(); ++i)
        renderers[i]->set_sortingOrder(renderers[i]->get_sortingOrder() + raise);
}

IScenePart* PauseMenu::Page(int32_t page)
{
    if (page < 0 || page >= kPageCount)
        return nullptr;
    IScenePart* part = dynamic_cast<IScenePart*>(pages[page].Get());
    if (!part && !missingLogged) {
        missingLogged = true;
        VorlaEngine::Debug::Log(System::String::Format(
            tarnic_string_new("PauseMenu: page {0} has no menu page; its buttons work without one"),
            Ref<System::Object>(TarnicBox(page))));
    }
    return part;
}

bool PauseMenu::PageBusy(int32_t page)
{
    IScenePart* part = Page(page);
    return part && part->IsBusy();
}

void PauseMenu::ShowPageObject(int32_t page, bool shown)
{
    if (pageObjects && page >= 0 && page < pageObjects->get_Length() && pageObjects[page])
        pageObjects[page]->SetActive(shown);
}

// A page without a menu page is shown and hidden through its object.
void PauseMenu::OpenPage(int32_t page, int32_t option)
{
    if (IScenePart* part = Page(page))
        part->Open(option, false);
    else
        ShowPageObject(page, true);
}

void PauseMenu::ClosePage(int32_t page, bool animated)
{
    if (IScenePart* part = Page(page))
        part->Close(!animated);
    else
        ShowPageObject(page, false);
}

void PauseMenu::HidePage(int32_t page)
{
    if (IScenePart* part = Page(page))
        part->HideNow();
    else
        ShowPageObject(page, false);
}

ITouchButton* PauseMenu::Button(int32_t page, int32_t index)
{
    return dynamic_cast<ITouchButton*>(pageButtons[page][index].Get());
}

int32_t PauseMenu::ButtonCount(int32_t page)
{
    return page >= 0 && page < kPageCount ? pageButtons[page]->get_Length() : 0;
}

void PauseMenu::SetFaders(float value)
{
    for (int32_t i = 0; i < faders->get_Length(); ++i)
        faders[i]->SetFloat(value);
}

void PauseMenu::SetOverlay(float alpha)
{
    if (overlay)
        overlay->set_color(VorlaEngine::Color(0, 0, 0, alpha));
}

void PauseMenu::OnActivate(int32_t)
{
    state = kOpening;
    fadeTimer = 0;
    SetOverlay(0);
    SetFaders(1);
    retryRequested = false;
    selected = -1;
    currentPage = requestedPage = kNoPage;
    ShowPage(kMainPage, 0);
}

void PauseMenu::ShowPage(int32_t page, int32_t option)
{
    requestedPage = page;
    settingsChanged = false;
    // Closes are animated: the next page opens once the closing one is no longer busy.
    if (currentPage == kOptionsPage) {
        ClosePage(kOptionsPage, true);
        state = kOptionsClosing;
        currentPage = requestedPage;
    } else if (page == kOptionsPage) {
        currentPage = kOptionsPage;
        OpenPage(kOptionsPage, option);
        state = kOptionsOpening;
        if (InGameControl* control = MenuControl())
            control->SetPauseLock(false);
    } else if (currentPage == kNoPage) {
        currentPage = page;
        OpenPage(page, 0);
    } else {
        ClosePage(currentPage, true);
        state = kSwitching;
    }
}

Ref<VorlaEngine::Camera> PauseMenu::GetCanvasCamera()
{
    InGameControl* control = MenuControl();
    return control ? control->compositeCamera : Ref<VorlaEngine::Camera>();
}

void PauseMenu::Close()
{
    state = kClosing;
    fadeTimer = 0;
    ClosePage(currentPage, true);
    if (window)
        window->Close(false);
}

void PauseMenu::Fade(float dt, float from, float to)
{
    fadeTimer += dt;
    const float v = Easing::Linear(from, to, std::min(fadeTimer / kFadeTime, 1.0f));
    SetFaders(1 - v);
    SetOverlay(kOverlayAlpha * v);
}

bool PauseMenu::OnUpdate(int32_t, float dt)
{
    // A retry the HUD did not take the menu away for: it leaves at this tick.
    if (retryRequested)
        return false;
    bool keep = true;
    switch (state) {
    case kOpening:
        Fade(dt, 0, 1);
        if (fadeTimer >= kFadeTime) {
            SetFaders(0);
            SetOverlay(kOverlayAlpha);
            state = kIdle;
        }
        break;
    case kIdle:
        HandleTouch();
        break;
    case kSwitching:
        if (!PageBusy(currentPage)) {
            currentPage = requestedPage;
            OpenPage(currentPage, 0);
            state = kIdle;
        }
        break;
    case kOptionsOpening:
        if (!PageBusy(kOptionsPage)) {
            SetFaders(1);
            state = kOptionsOpen;
        }
        break;
    case kOptionsClosing:
        if (!PageBusy(kOptionsPage)) {
            SetFaders(0);
            if (InGameControl* control = MenuControl())
                control->SetPauseLock(true);
            state = kIdle;
        }
        break;
    case kClosing: {
        Ref<DisplayPool> displays = InGameSystem::GetStatics().displayPool;
        if (PageBusy(currentPage) || (displays && displays->AnyActive(kCountdownRow)))
            break;
        Fade(dt, 1, 0);
        if (fadeTimer >= kFadeTime) {
            currentPage = kNoPage;
            keep = false;
        }
        break;
    }
    default:
        break;
    }
    if (currentPage <= kOptionsPage) {
        if (IScenePart* part = Page(currentPage))
            part->Update(dt);
    }
    // The options panel closing over the settings page runs its closing to the end.
    if (state == kOptionsClosing && currentPage != kOptionsPage) {
        if (IScenePart* part = Page(kOptionsPage))
            part->Update(dt);
    }
    if (window)
        window->Update(dt);
    return keep;
}

void PauseMenu::HandleTouch()
{
    if (currentPage > kOptionsPage)
        return;
    const int32_t page = currentPage;
    const int32_t flags = GameManager::GetTouchFlags();
    if ((flags & (kTouchBegan | kTouchMulti)) == kTouchBegan) {
        for (int32_t i = 0; i < ButtonCount(page); ++i) {
            if (GameManager::IsTouchInRect(Button(page, i)->GetTouchRect(), false)) {
                selected = i;
                Button(page, i)->Press();
                break;
            }
        }
    }
    if (selected < 0 || selected >= ButtonCount(page))
        return;
    ITouchButton* button = Button(page, selected);
    if (flags & kTouchDown) {
        if (!GameManager::IsTouchInRect(button->GetTouchRect(), false) && !button->IgnoresDragOut()) {
            button->Release();
            selected = -1;
        } else {
            button->Hold();
        }
        return;
    }
    const int32_t index = selected;
    selected = -1;
    button->Click();
    if (page == kMainPage)
        OnMainButton(index);
    else if (page == kSettingsPage)
        OnOptionButton(index);
    button->Release();
}

void PauseMenu::OnMainButton(int32_t index)
{
    InGameControl* control = MenuControl();
    switch (index) {
    case kResume:
        if (control)
            control->ClosePauseMenu(true);
        return;
    case kRetry:
        // Asked before the menu closes: the HUD removes the menu at once, and its removal
        // restarts the stage instead of resuming it.
        retryRequested = true;
        if (control)
            control->ClosePauseMenu(false);
        GameManager::StopSe(kAllChannels);
        GameManager::StopVoice(kAllChannels);
        GameManager::FadeOutBgm(0);
        GameManager::PlaySound(kSheet, kDecideCue);
        return;
    case kSettings:
        ShowPage(kSettingsPage, 0);
        GameManager::PlaySound(kSheet, kDecideCue);
        return;
    case kQuit:
        GameManager::PlaySound(kSheet, kDecideCue);
        if (window)
            window->ShowMessage(kQuitMessage, false);
        state = kConfirming;
        return;
    default:
        GameManager::PlaySound(kSheet, kCancelCue);
        return;
    }
}

void PauseMenu::OnOptionButton(int32_t index)
{
    if (index >= 0 && index < kBackButton) {
        ShowPage(kOptionsPage, index);
        GameManager::PlaySound(kSheet, kDecideCue);
    } else if (index == kBackButton) {
        if (settingsChanged)
            GameManager::Save();
        ShowPage(kMainPage, 0);
        GameManager::PlaySound(kSheet, kCancelCue);
    }
    GameManager::ApplySoundSettings();
}

void PauseMenu::OnConfirm(int32_t answer)
{
    // Closing the window tells nobody: only the player's answer arrives here.
    if (window)
        window->Close(false);
    if (answer == Game::UI::UIWindow::kDecide) {
        GameManager::FadeOutBgm(0);
        GameManager::StopVoice(kAllChannels);
        GameManager::StopSe(kAllChannels);
        if (InGameControl* control = MenuControl())
            control->ReturnToTitle();
        GameManager::PlaySound(kSheet, kDecideCue);
        state = kQuitting;
    } else if (answer == Game::UI::UIWindow::kCancel) {
        state = kIdle;
        GameManager::PlaySound(kSheet, kCancelCue);
    }
}

void PauseMenu::OnDeactivate()
{
    for (int32_t page = 0; page < kPageCount; ++page)
        HidePage(page);
    if (retryRequested && MenuControl())
        MenuControl()->ResumeFromMenu();
    else
        GameManager::Resume();
    if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
        players->ApplyFireMode();
}

} // namespace Game::InGame

using Game::InGame::PauseMenu;

TARNIC_DEFINE_CLASS(Game::InGame::PauseMenu, "Game.InGame", "PauseMenu", [](TarnicClassBuilder& b) {
    typedef PauseMenu M;
    TARNIC_IMPLEMENTS(b, M, Game::UI::IWindowListener);
    TARNIC_IMPLEMENTS(b, M, Game::UI::IPanelRoot);
    b.Field("pageObjects", &M::pageObjects);
    b.Field("overlay", &M::overlay);
    b.Field("pages", &M::pages, kTarnicFieldNotSerialized);
    b.Field("pageButtons", &M::pageButtons, kTarnicFieldNotSerialized);
    b.Field("faders", &M::faders, kTarnicFieldNotSerialized);
    b.Field("window", &M::window, kTarnicFieldNotSerialized);
    b.Field("state", &M::state, kTarnicFieldNotSerialized);
    b.Field("fadeTimer", &M::fadeTimer, kTarnicFieldNotSerialized);
    b.Field("selected", &M::selected, kTarnicFieldNotSerialized);
    b.Field("currentPage", &M::currentPage, kTarnicFieldNotSerialized);
    b.Field("requestedPage", &M::requestedPage, kTarnicFieldNotSerialized);
    b.Field("settingsChanged", &M::settingsChanged, kTarnicFieldNotSerialized);
    b.Field("retryRequested", &M::retryRequested, kTarnicFieldNotSerialized);
    b.Field("missingLogged", &M::missingLogged, kTarnicFieldNotSerialized);
    TarnicAddConstructor<M>(b);
    TARNIC_VIRTUAL_METHOD(b, M, OnInit);
    TARNIC_VIRTUAL_METHOD(b, M, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, M, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, M, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, M, OnUpdate);
    TARNIC_VIRTUAL_METHOD(b, M, OnWindowButton);
    TARNIC_METHOD(b, M, IsBusy);
    TARNIC_METHOD(b, M, ShowPage);
    TARNIC_METHOD(b, M, Close);
    TARNIC_METHOD(b, M, OnMainButton);
    TARNIC_METHOD(b, M, OnOptionButton);
    TARNIC_METHOD(b, M, OnConfirm);
})
