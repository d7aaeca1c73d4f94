#include "Game/ui/menu/pages/AdjustPage.h"

#include "Game/app/GameManager.h"
#include "Game/framework/save/SaveData.h"
#include "Game/ui/common/CaptionPanel.h"
#include "Game/ui/common/HeadingLabel.h"
#include "Game/ui/common/IScenePart.h"
#include "Game/ui/common/MenuItem.h"
#include "Game/ui/common/MenuSlider.h"
#include "Game/ui/menu/pages/PageWidgets.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using namespace Pages;

namespace {

constexpr int32_t kFirstSliderText = 29;
constexpr int32_t kSecondSliderText = 31;
// The items' second lines: the fire option pair, then the dialogue pair (its outside-menu
// text when shown at once elsewhere).
constexpr int32_t kAdjustItemTexts[4] = {30, 0, 32, 0};
constexpr int32_t kDialogueElsewhereText = 33;

} // namespace

void AdjustPage::Init(Ref<IMenuOwner> owner)
{
    menu = owner;
    pageCanvas = GetComponent<VorlaEngine::Canvas>();
    heading = GetComponentInChildren<HeadingLabel>(true);
    heading->Init();
    heading->Hide();
    Ref<IScenePart> busyOwner = dynamic_cast<IScenePart*>(owner.Get());
    sliders = GetComponentsInChildren<MenuSlider>(true);
    for (int32_t j = 0; j < sliders->get_Length(); ++j) {
        sliders[j]->Init(j, busyOwner);
        sliders[j]->Hide();
    }
    captions = GetComponentsInChildren<CaptionPanel>(true);
    for (int32_t i = 0; i < captions->get_Length(); ++i) {
        captions[i]->Init();
        captions[i]->Hide();
    }
    items = GetComponentsInChildren<MenuItem>(true);
    for (int32_t k = 0; k < items->get_Length(); ++k) {
        items[k]->Init(k + 2);
        items[k]->Hide();
    }
}

void AdjustPage::Open(bool immediate)
{
    pageCanvas->set_enabled(true);
    Ref<IMenuPage> self(static_cast<IMenuPage*>(this));
    const bool inMenu = GameManager::GetSceneIndex() == kMenuScene;
    if (immediate) {
        heading->ShowImmediate(0);
        sliders[0]->ShowImmediate(self, kFirstSliderText);
        for (int32_t i = 0; i < captions->get_Length(); ++i)
            captions[i]->ShowImmediate(0, 0);
        for (int32_t k = 0; k < items->get_Length() && k < 4; ++k)
            items[k]->ShowImmediate(self, 0, k == 2 && !inMenu ? kDialogueElsewhereText : kAdjustItemTexts[k]);
        sliders[1]->ShowImmediate(self, kSecondSliderText);
    } else {
        heading->Open(0, 0);
        sliders[0]->Open(self, kFirstSliderText, kStep);
        for (int32_t i = 0; i < captions->get_Length(); ++i)
            captions[i]->Open(0, 0, (i + 1) * kStep);
        for (int32_t k = 0; k < items->get_Length() && k < 4; ++k)
            items[k]->Open(self, 0, kAdjustItemTexts[k], (k < 2 ? 2 : 4) * kStep);
        sliders[1]->Open(self, kSecondSliderText, 3 * kStep);
    }
    ShowCommandBox(menu.Get(), kResetCommand, immediate);
    ShowCommandBox(menu.Get(), kBackCommand, immediate);
    ShowValues();
}

void AdjustPage::Close(bool immediate)
{
    if (immediate) {
        pageCanvas->set_enabled(false);
        heading->Hide();
        HideAll(sliders);
        HideAll(captions);
        HideAll(items);
    } else {
        heading->Close(4 * kStep);
        sliders[0]->Close(3 * kStep);
        CloseInReverse(captions);
        for (int32_t k = 0; k < items->get_Length(); ++k)
            items[k]->Close(k < 2 ? 2 * kStep : 0.0f);
        sliders[1]->Close(kStep);
    }
    CloseCommandBoxes(menu.Get(), immediate);
}

bool AdjustPage::Update(float dt)
{
    if (!pageCanvas->get_enabled())
        return false;
    bool shown = heading->Update(dt);
    shown |= UpdateAll(captions, dt);
    shown |= UpdateAll(sliders, dt);
    shown |= UpdateAll(items, dt);
    if (!shown)
        pageCanvas->set_enabled(false);
    return shown;
}

bool AdjustPage::IsBusy()
{
    return AnyAnimating(items) || AnyAnimating(captions);
}

void AdjustPage::ShowValues()
{
    Ref<SaveData> save = GameManager::GetSaveData();
    sliders[0]->SetValue((save->optionScale - 0.5f) * 10.0f);
    sliders[1]->SetValue(save->optionLevel * 5.0f);
    items[0]->SetSelected(save->fireOption);
    items[1]->SetSelected(!save->fireOption);
    // Outside the menu scene the dialogue pair shows neither state.
    const bool inMenu = GameManager::GetSceneIndex() == kMenuScene;
    items[2]->SetSelected(inMenu && save->gameOption);
    items[3]->SetSelected(inMenu && !save->gameOption);
}

void AdjustPage::OnButton(int32_t index)
{
    if (IsBusy())
        return;
    Ref<SaveData> save = GameManager::GetSaveData();
    switch (index) {
    case 0:
        save->ResetOptionsB();
        GameManager::PlaySound(kEffectSheet, kDecideCue);
        break;
    case 1:
        if (menu->Back())
            GameManager::PlaySound(kEffectSheet, kRefuseCue);
        break;
    case 2:
    case 3:
        save->fireOption = index == 2;
        GameManager::PlaySound(kEffectSheet, kDecideCue);
        break;
    case 4:
    case 5:
        if (GameManager::GetSceneIndex() != kMenuScene) {
            GameManager::PlaySound(kEffectSheet, kRefuseCue);
            break;
        }
        save->gameOption = index == 4;
        GameManager::PlaySound(kEffectSheet, kDecideCue);
        break;
    default:
        break;
    }
    ShowValues();
}

void AdjustPage::OnSlider(int32_t index, float value)
{
    Ref<SaveData> save = GameManager::GetSaveData();
    if (index == 0)
        save->optionScale = 0.1f * value + 0.5f;
    else if (index == 1)
        save->optionLevel = 0.2f * value;
    else
        return;
    GameManager::PlaySound(kEffectSheet, kDecideCue);
}

} // namespace Game::UI

using Game::UI::AdjustPage;
using Game::UI::IMenuPage;

TARNIC_DEFINE_CLASS(Game::UI::AdjustPage, "Game.UI", "AdjustPage", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, AdjustPage, IMenuPage);
    b.Field("pageCanvas", &AdjustPage::pageCanvas, kTarnicFieldPrivate);
    b.Field("menu", &AdjustPage::menu, kTarnicFieldPrivate);
    b.Field("heading", &AdjustPage::heading, kTarnicFieldPrivate);
    b.Field("sliders", &AdjustPage::sliders, kTarnicFieldPrivate);
    b.Field("captions", &AdjustPage::captions, kTarnicFieldPrivate);
    b.Field("items", &AdjustPage::items, kTarnicFieldPrivate);
    TarnicAddConstructor<AdjustPage>(b);
})
