#include "Game/ui/menu/pages/OptionsPage.h"

#include "Game/app/GameManager.h"
#include "Game/framework/save/SaveData.h"
#include "Game/ui/common/CaptionPanel.h"
#include "Game/ui/common/HeadingLabel.h"
#include "Game/ui/common/MenuItem.h"
#include "Game/ui/menu/pages/PageWidgets.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using namespace Pages;

namespace {

// The items' second lines and opening delays (in steps): the pairs open together.
constexpr int32_t kOptionItemTexts[6] = {34, 0, 35, 0, 36, 0};
constexpr int32_t kOptionItemDelays[6] = {1, 1, 2, 2, 3, 3};

} // namespace

void OptionsPage::Init(Ref<IMenuOwner> owner)
{
    menu = owner;
    pageCanvas = GetComponent<VorlaEngine::Canvas>();
    heading = GetComponentInChildren<HeadingLabel>(true);
    heading->Init();
    heading->Hide();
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

void OptionsPage::Open(bool immediate)
{
    pageCanvas->set_enabled(true);
    Ref<IMenuPage> self(static_cast<IMenuPage*>(this));
    if (immediate)
        heading->ShowImmediate(0);
    else
        heading->Open(0, 0);
    for (int32_t i = 0; i < captions->get_Length(); ++i) {
        if (immediate)
            captions[i]->ShowImmediate(0, 0);
        else
            captions[i]->Open(0, 0, (i + 1) * kStep);
    }
    for (int32_t k = 0; k < items->get_Length() && k < 6; ++k) {
        if (immediate)
            items[k]->ShowImmediate(self, 0, kOptionItemTexts[k]);
        else
            items[k]->Open(self, 0, kOptionItemTexts[k], kOptionItemDelays[k] * kStep);
    }
    ShowCommandBox(menu.Get(), kResetCommand, immediate);
    ShowCommandBox(menu.Get(), kBackCommand, immediate);
    ShowSelection();
}

void OptionsPage::Close(bool immediate)
{
    if (immediate) {
        pageCanvas->set_enabled(false);
        heading->Hide();
        HideAll(captions);
        HideAll(items);
    } else {
        heading->Close(3 * kStep);
        CloseInReverse(captions);
        for (int32_t k = 0; k < items->get_Length(); ++k)
            items[k]->Close(k < 2 ? kStep : 0.0f);
    }
    CloseCommandBoxes(menu.Get(), immediate);
}

bool OptionsPage::Update(float dt)
{
    if (!pageCanvas->get_enabled())
        return false;
    bool shown = heading->Update(dt);
    shown |= UpdateAll(captions, dt);
    shown |= UpdateAll(items, dt);
    if (!shown)
        pageCanvas->set_enabled(false);
    return shown;
}

bool OptionsPage::IsBusy()
{
    return AnyAnimating(items) || AnyAnimating(captions);
}

void OptionsPage::ShowSelection()
{
    Ref<SaveData> save = GameManager::GetSaveData();
    const bool selected[6] = {save->controlMode == 0, save->controlMode != 0, save->optionFlag1,
                              !save->optionFlag1,     save->optionFlag2,      !save->optionFlag2};
    for (int32_t k = 0; k < items->get_Length() && k < 6; ++k)
        items[k]->SetSelected(selected[k]);
}

void OptionsPage::OnButton(int32_t index)
{
    if (IsBusy())
        return;
    Ref<SaveData> save = GameManager::GetSaveData();
    switch (index) {
    case 0:
        // The answered-question flag is no option: the reset leaves it.
        save->ResetOptionsC();
        GameManager::PlaySound(kEffectSheet, kDecideCue);
        break;
    case 1:
        if (menu->Back())
            GameManager::PlaySound(kEffectSheet, kRefuseCue);
        break;
    case 2:
    case 3:
        save->controlMode = index - 2;
        break;
    case 4:
        save->optionFlag1 = true;
        save->flags[kAnsweredFlag] = true;
        break;
    case 5:
        save->optionFlag1 = false;
        break;
    case 6:
    case 7:
        save->optionFlag2 = index == 6;
        break;
    default:
        break;
    }
    if (index >= 2 && index <= 7)
        GameManager::PlaySound(kEffectSheet, kDecideCue);
    ShowSelection();
}

} // namespace Game::UI

using Game::UI::IMenuPage;
using Game::UI::OptionsPage;

TARNIC_DEFINE_CLASS(Game::UI::OptionsPage, "Game.UI", "OptionsPage", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, OptionsPage, IMenuPage);
    b.Field("pageCanvas", &OptionsPage::pageCanvas, kTarnicFieldPrivate);
    b.Field("menu", &OptionsPage::menu, kTarnicFieldPrivate);
    b.Field("heading", &OptionsPage::heading, kTarnicFieldPrivate);
    b.Field("captions", &OptionsPage::captions, kTarnicFieldPrivate);
    b.Field("items", &OptionsPage::items, kTarnicFieldPrivate);
    TarnicAddConstructor<OptionsPage>(b);
})
