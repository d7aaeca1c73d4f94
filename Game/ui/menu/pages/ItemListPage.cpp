#include "Game/ui/menu/pages/ItemListPage.h"

#include "Game/framework/core/FrameworkServices.h"
#include "Game/ui/common/MenuItem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

void ItemListPage::Init(Ref<IMenuOwner> owner)
{
    menu = owner;
    pageCanvas = GetComponent<VorlaEngine::Canvas>();
    items = GetComponentsInChildren<MenuItem>(true);
    for (int32_t i = 0; i < items->get_Length(); ++i)
        items[i]->Init(i + 1);
    pageCanvas->set_enabled(false);
}

void ItemListPage::Open(bool immediate)
{
    pageCanvas->set_enabled(true);
    if (immediate) {
        items[0]->ShowImmediate(this, 0, kFirstText);
        items[1]->ShowImmediate(this, 0, kSecondText);
        menu->ShowCommandImmediate(0, 0, 21, 26);
    } else {
        items[0]->Open(this, 0, kFirstText, 0);
        items[1]->Open(this, 0, kSecondText, kItemSpacing);
        menu->ShowCommand(0, 0, 21, 26);
    }
    items[0]->SetSelected(false);
    items[1]->SetSelected(false);
}

void ItemListPage::Close(bool immediate)
{
    const int32_t count = items->get_Length();
    if (immediate) {
        for (int32_t i = 0; i < count; ++i)
            items[i]->Hide();
        menu->HideCommand(-1);
        pageCanvas->set_enabled(false);
        return;
    }
    // The last item closes first.
    for (int32_t i = 0; i < count; ++i)
        items[i]->Close(static_cast<float>(count - 1 - i) * kItemSpacing);
    menu->CloseCommand(-1);
}

bool ItemListPage::Update(float dt)
{
    if (!pageCanvas->get_enabled())
        return false;
    bool showing = false;
    for (int32_t i = 0; i < items->get_Length(); ++i)
        showing = items[i]->Update(dt) || showing;
    if (!showing)
        pageCanvas->set_enabled(false);
    return showing;
}

bool ItemListPage::IsBusy()
{
    for (int32_t i = 0; i < items->get_Length(); ++i) {
        const int32_t state = items[i]->state;
        if (state != MenuItem::kOpen && state != MenuItem::kClosed)
            return true;
    }
    return false;
}

void ItemListPage::OnButton(int32_t button)
{
    if (IsBusy())
        return;
    if (button == 0) {
        menu->Back();
        FrameworkServices::PlaySound(kEffectSheet, kBackCue);
    } else if (button == 1 || button == 2) {
        FrameworkServices::PlaySound(kEffectSheet, kBackCue);
    }
}

} // namespace Game::UI

using Game::UI::IMenuPage;
using Game::UI::ItemListPage;

TARNIC_DEFINE_CLASS(Game::UI::ItemListPage, "Game.UI", "ItemListPage", [](TarnicClassBuilder& b) {
    typedef ItemListPage C;
    TARNIC_IMPLEMENTS(b, C, IMenuPage);
    b.Field("pageCanvas", &C::pageCanvas, kTarnicFieldPrivate);
    b.Field("menu", &C::menu, kTarnicFieldPrivate);
    b.Field("items", &C::items, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
})
