#include "Game/ui/menu/pages/MenuTopPage.h"

#include "Game/app/GameManager.h"
#include "Game/ui/common/MenuItem.h"
#include "Game/ui/common/MenuText.h"
#include "Game/ui/common/MessageTicker.h"
#include "Game/ui/menu/MenuController.h"
#include "Game/ui/menu/pages/PageWidgets.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using namespace Pages;

void MenuTopPage::Init(Ref<IMenuOwner> owner)
{
    menu = dynamic_cast<MenuController*>(owner.Get());
    pageCanvas = GetComponent<VorlaEngine::Canvas>();
    items = GetComponentsInChildren<MenuItem>(true);
    for (int32_t k = 0; k < items->get_Length(); ++k)
        items[k]->Init(k + 1);
    ticker = GetComponentInChildren<MessageTicker>(true);
    ticker->Init(MenuLanguageText(kTickerText));
    pageCanvas->set_enabled(false);
}

void MenuTopPage::Open(bool immediate)
{
    pageCanvas->set_enabled(true);
    Ref<IMenuPage> self(static_cast<IMenuPage*>(this));
    for (int32_t k = 0; k < items->get_Length(); ++k) {
        if (immediate)
            items[k]->ShowImmediate(self, 0, kFirstItemText + k);
        else
            items[k]->Open(self, 0, kFirstItemText + k, k * kStep);
    }
    if (immediate)
        ticker->ShowImmediate();
    else
        ticker->Open();
    ShowCommandBox(menu.Get(), kTopCommand, immediate);
}

void MenuTopPage::Close(bool immediate)
{
    if (immediate) {
        pageCanvas->set_enabled(false);
        HideAll(items);
        ticker->Hide();
    } else {
        CloseInReverse(items);
        ticker->Close();
    }
    CloseCommandBoxes(menu.Get(), immediate);
}

bool MenuTopPage::Update(float dt)
{
    if (!pageCanvas->get_enabled())
        return false;
    const bool shown = UpdateAll(items, dt);
    ticker->Update(dt);
    if (!shown)
        pageCanvas->set_enabled(false);
    return shown;
}

bool MenuTopPage::IsBusy()
{
    return AnyAnimating(items);
}

void MenuTopPage::OnButton(int32_t index)
{
    if (IsBusy())
        return;
    if (index == 0) {
        menu->Back();
        GameManager::PlaySound(kEffectSheet, kRefuseCue);
    } else if (index >= 1 && index <= 5) {
        menu->SwitchPage(index, false);
        GameManager::PlaySound(kEffectSheet, kDecideCue);
    }
}

} // namespace Game::UI

using Game::UI::IMenuPage;
using Game::UI::MenuTopPage;

TARNIC_DEFINE_CLASS(Game::UI::MenuTopPage, "Game.UI", "MenuTopPage", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, MenuTopPage, IMenuPage);
    b.Field("pageCanvas", &MenuTopPage::pageCanvas, kTarnicFieldPrivate);
    b.Field("menu", &MenuTopPage::menu, kTarnicFieldPrivate);
    b.Field("items", &MenuTopPage::items, kTarnicFieldPrivate);
    b.Field("ticker", &MenuTopPage::ticker, kTarnicFieldPrivate);
    TarnicAddConstructor<MenuTopPage>(b);
})
